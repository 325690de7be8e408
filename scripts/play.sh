#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo from its release folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to play the demo on (DISPLAY is not set)." >&2
  echo "Run this from a desktop session, or with DISPLAY pointing at an X server." >&2
  exit 1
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
