#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  qt6-multimedia-dev qt6-qpa-plugins
  qcoro-qt6-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev libmpv-dev libwebp-dev libavformat-dev libavcodec-dev libavutil-dev
  ffmpeg imagemagick
  fonts-material-design-icons-iconfont fonts-dejavu-core
  xvfb xauth dbus libgl1-mesa-dri xdotool
  desktop-file-utils
  libxcb1-dev zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
