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
  # segments captured on other machines and copied back (capture-parallel.sh --return); the
  # farm test's hosts: an sshd of the test's own per host, on loopback (never the system's: below)
  rsync openssh-server
  # text in the generated images
  libfreetype-dev fonts-dejavu-core fonts-jura
  # tests: unit tests, shader validation, a virtual display driven by real key presses
  googletest libgtest-dev glslang-tools xvfb xauth xdotool
  # tests: the engine's GL calls compiled against the GLES 3 headers (scripts/check-gles.sh)
  libgles-dev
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
# Debian's openssh-server starts the system's sshd when it is installed and at every boot; the
# tests need only the program. Debian's own switch keeps the init script and the service unit from
# ever starting it (remove /etc/ssh/sshd_not_to_be_run to let the machine's sshd run). A machine
# that already has the package is left as it is.
if [[ " ${missing[*]} " == *" openssh-server "* ]]; then
  $SUDO mkdir -p /etc/ssh
  $SUDO touch /etc/ssh/sshd_not_to_be_run
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
