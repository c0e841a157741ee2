#!/bin/bash
# Installs FFmpeg and ImageMagick with apt-get where they are missing, then prints where they
# are. The program's setup screen follows what this prints: the progress lines, the two path
# lines and exactly one closing line, success or error. Runs in the setup's own terminal, so
# sudo can ask for the password there.
set -u

readonly SUCCESS_LINE="All checks and installations are completed successfully."
readonly ERROR_LINE="Error: An error occurred during one or more installations."

fail() {
  [ $# -gt 0 ] && echo "$1"
  echo "$ERROR_LINE"
  exit 1
}

# Programs only (no aliases or functions), first one on PATH.
find_ffmpeg() { type -P ffmpeg; }
find_magick() { type -P magick || type -P convert; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo -p 'Password:' "$@"
  fi
}

# Installs one package; a package list too old to know it is refreshed once.
install_package() {
  as_root apt-get install -y "$1" && return 0
  echo "Refreshing the package lists..."
  as_root apt-get update && as_root apt-get install -y "$1"
}

echo "Checking for the required tools..."
ffmpeg_path=$(find_ffmpeg)
magick_path=$(find_magick)

if [ -n "$ffmpeg_path" ] && [ -n "$magick_path" ]; then
  echo "Both ffmpeg and ImageMagick are already installed."
else
  type -P apt-get >/dev/null || fail "apt-get was not found: this installer needs Debian or a system based on it."
  echo "Package manager is ready."
  failed=0

  if [ -z "$ffmpeg_path" ]; then
    echo "Installing FFmpeg..."
    if install_package ffmpeg; then
      echo "ffmpeg installation completed."
    else
      echo "FFmpeg could not be installed."
      failed=1
    fi
  else
    echo "ffmpeg is already installed."
    echo "ffmpeg installation completed."
  fi

  if [ -z "$magick_path" ]; then
    echo "Installing ImageMagick..."
    if install_package imagemagick; then
      echo "ImageMagick installation completed."
    else
      echo "ImageMagick could not be installed."
      failed=1
    fi
  else
    echo "ImageMagick is already installed."
    echo "ImageMagick installation completed."
  fi

  [ "$failed" -eq 0 ] || fail
fi

echo "Checking installed tools..."
hash -r
ffmpeg_path=$(find_ffmpeg)
magick_path=$(find_magick)
[ -n "$ffmpeg_path" ] || fail "ffmpeg was not found after the installation."
[ -n "$magick_path" ] || fail "ImageMagick was not found after the installation."
echo "FFmpeg path: $ffmpeg_path"
echo "ImageMagick path: $magick_path"
echo "$SUCCESS_LINE"
