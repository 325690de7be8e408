#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo from its release folder. Where there is no
# display, or with --capture, it captures the demo into build/morvane.mp4 instead.
set -euo pipefail
cd "$(dirname "$0")/.."

capture=0
for arg in "$@"; do
  case $arg in
    --capture) capture=1 ;;
    -h|--help)
      echo "usage: scripts/play.sh [--capture]"
      echo "  plays the demo; --capture (or no display) writes it to build/morvane.mp4 instead"
      exit 0 ;;
    *) echo "play.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
  esac
done

if [ $capture -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to play the demo on, so it is captured to a video file instead." >&2
  capture=1
fi

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# only what playing needs: the program and its release folder (config.dat, shaders, images, mesh,
# music), and the capture tool when capturing; the tests and the other tools are for test.sh
targets=(morvane release_data assets music)
[ $capture -eq 1 ] && targets+=(capture)
cmake --build build -j"$(nproc)" --target "${targets[@]}"

if [ $capture -eq 1 ]; then
  # 640x360 at 30 fps: the software renderer of a machine without a GPU takes a while even so
  out="$PWD/build/morvane.mp4"
  status=0
  bash scripts/with-display.sh build/tools/capture/capture --mode 0 --fps 30 --out "$out" >/dev/null || status=$?
  if [ -s "$out" ]; then
    echo "The demo is in $out: watch it with any video player (mpv, VLC, a web browser)," >&2
    echo "or copy it to a machine that has a screen." >&2
  fi
  exit $status
fi

cd build/release
# 0: the demo ended or was left (Escape, closed window, "Quit"); 1: it could not start
status=0
./morvane || status=$?
if [ $status -ne 0 ]; then
  where="the lines above"
  [ -s demo.log ] && where="$where and $PWD/demo.log"
  echo "The demo could not start (exit code $status): see $where." >&2
fi
exit $status
