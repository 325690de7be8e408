#!/usr/bin/env bash
# Runs a command on the current display, or on a private virtual display (Xvfb) when there is
# none, so that tests and tools that open windows also run on a machine without a screen.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

if ! command -v Xvfb >/dev/null; then
  echo "with-display: no DISPLAY and no Xvfb (run scripts/install-deps.sh)" >&2
  exit 1
fi

fd_file=$(mktemp)
# 1920 x 1200 holds the largest display mode; GLX runs on Mesa's software renderer. -noreset:
# without it the server resets whenever its last client leaves, and a program starting in that
# moment finds no display. setsid: Ctrl-C in the terminal goes to the program, not to the server,
# so a program that finishes its work on Ctrl-C still has its display while it does.
setsid Xvfb -displayfd 3 -screen 0 1920x1200x24 +extension GLX -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -f "$fd_file"' EXIT

for _ in $(seq 100); do
  if [ -s "$fd_file" ]; then break; fi
  if ! kill -0 $xvfb_pid 2>/dev/null; then echo "with-display: Xvfb did not start" >&2; exit 1; fi
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$fd_file")"
echo "with-display: virtual display $DISPLAY"
"$@"
