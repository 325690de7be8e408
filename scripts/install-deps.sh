#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests need. Safe to run again:
# packages already present are left alone and apt is not touched at all when nothing is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  # window, GL and images
  libglfw3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils libdevil-dev libx11-dev
  # images in the web build: a decoder with no library behind it (also checked on the desktop)
  libstb-dev
  # launch dialog and error boxes
  libgtk-3-dev
  # music: decoding, output, spectrum, encoding the soundtrack
  libmpg123-dev libsdl2-dev libkissfft-dev libmp3lame-dev
  # capture to video: H.264 and AAC in MP4; segments captured side by side (capture-parallel.sh)
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev parallel
  # segments captured on other machines and copied back (capture-parallel.sh --return)
  rsync
  # text in the generated images
  libfreetype-dev fonts-dejavu-core fonts-jura
  # tests: unit tests, shader validation, a virtual display driven by real key presses
  googletest libgtest-dev glslang-tools xvfb xauth xdotool
  # tests: a window's pixels read back from the screen and kept as PNG, crafted image files
  zlib1g-dev
  # fuzzing: clang with its libFuzzer and sanitizer runtimes, llvm-symbolizer for the reports
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
