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

# The server says its display number on a pipe, not in a file: nothing is left behind when this
# script is killed (a machine lost mid-run). The pipe's first line is the server's process id, the
# second its display number.
# 1920 x 1200 holds the largest display mode; GLX runs on Mesa's software renderer. -noreset:
# without it the server resets whenever its last client leaves, and a program starting in that
# moment finds no display. setsid: Ctrl-C in the terminal goes to the program, not to the server,
# so a program that finishes its work on Ctrl-C still has its display while it does.
exec {server}< <(
  setsid Xvfb -displayfd 3 -screen 0 1920x1200x24 +extension GLX -nolisten tcp -noreset 3>&1 >/dev/null 2>&1 &
  echo $!
)
xvfb_pid=""
number=""
read -r -t 10 xvfb_pid <&$server || true
# (the server is not this shell's child: its end is waited for by asking)
trap '[ -z "$xvfb_pid" ] || { kill $xvfb_pid 2>/dev/null; for _ in $(seq 50); do kill -0 $xvfb_pid 2>/dev/null || break; sleep 0.05; done; }' EXIT
read -r -t 10 number <&$server || true
exec {server}<&-
if ! [[ $number =~ ^[0-9]+$ ]]; then echo "with-display: Xvfb did not start" >&2; exit 1; fi
export DISPLAY=":$number"
echo "with-display: virtual display $DISPLAY"
"$@"
