#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Uses sudo when not run as root. Safe to run again: it does nothing when all are there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  libpugixml-dev
  libstb-dev
  libsdl2-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri
  xvfb xauth xdotool imagemagick
  libcairo2-dev libfreetype-dev fonts-dejavu-core zlib1g-dev
  libxkbcommon-dev libxkbcommon-x11-dev libxcb1-dev libx11-dev xkb-data
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libassimp-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
