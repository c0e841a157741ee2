#!/usr/bin/env bash
# Remakes the README's pictures: starts the real program on a virtual X screen with a private home
# folder (first-start setup already done), drives it with xdotool and captures its window.
# Usage: scripts/readme-pictures.sh [program] [output folder]
set -euo pipefail

program=$(realpath "${1:-build/bin/Tervik}")
out=$(realpath -m "${2:-docs/pictures}")
mkdir -p "$out"
for tool in Xvfb xdotool import convert ffmpeg; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install xvfb xdotool imagemagick ffmpeg)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private home whose settings say the setup is done, with the system's ffmpeg and ImageMagick.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_DATA_HOME/Tervik/data" "$XDG_RUNTIME_DIR" "$work/media"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_DATA_HOME/Tervik/data/settingsBox.json" <<JSON
{"didSetup": true, "useLocalFfmpeg": "$(command -v ffmpeg)", "useLocalMagick": "/usr/bin/convert",
 "sendErrorReport": false}
JSON

# Sample media: a minute-long clip keeps the queue busy while it is captured.
media="$work/media"
ffmpeg -v error -y -f lavfi -i testsrc2=s=640x360:r=25:d=60 -f lavfi -i sine=f=440:d=60 \
  -c:v libx264 -preset ultrafast -c:a aac -shortest "$media/Beach trip.mp4"
ffmpeg -v error -y -f lavfi -i smptebars=s=640x360:r=25:d=8 -f lavfi -i sine=f=660:d=8 \
  -c:v libx264 -preset ultrafast -c:a aac -shortest "$media/Interview.mp4"
ffmpeg -v error -y -f lavfi -i mandelbrot=s=480x270:r=25 -t 6 -c:v libvpx-vp9 -b:v 300k \
  -deadline realtime "$media/Fractal.webm"

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r -t 30 number <"$work/display"
export DISPLAY=":$number"

(cd "$media" && exec "$program") >"$work/program.log" 2>&1 &
app=$!
window=""
for _ in $(seq 60); do
  window=$(xdotool search --onlyvisible --name '^Tervik$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "the program did not show its window" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1100 760
sleep 3

# Clicks at a point of the window, then rests the pointer off the window so nothing is hovered.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "${3:-1.5}"; xdotool mousemove 1270 890; }
# Picks files in the file dialog that is open: the folder first, then the quoted names.
pick() {
  sleep 2
  xdotool type --delay 20 "$media/"
  xdotool key Return
  sleep 1
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 4
}
shot() {
  sleep 1
  import -window "$window" "$work/shot.png"
  # Few colours and no metadata keep each picture small.
  convert "$work/shot.png" -strip +dither -colors 96 "PNG8:$out/$1.png"
}

xdotool mousemove 1270 890
shot home
click 130 130                 # All tools
click 600 200                 # Video Converter
click 650 366 0.5             # the drop area opens the file picker
pick '"Beach trip.mp4" "Interview.mp4" "Fractal.webm"'
shot tool-page
click 922 138 0.5             # WebM
click 996 729 3               # Convert all
click 80 732 3                # Outputs
shot outputs-queue
click 91 403 2                # Playground
click 650 175 3               # Create new Playground
shot video-editor
