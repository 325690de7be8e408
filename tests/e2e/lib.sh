# Shared steps of the end-to-end tests: run the real demo from a copy of the release folder on
# the (virtual) display and drive it with real key presses through xdotool.
# Usage in a test: source lib.sh "$@"  (release folder, configc, x_close_window)

set -u
RELEASE_DIR=$1
CONFIGC=$2
X_CLOSE_WINDOW=$3
DIALOG_TITLE="Vesperine - Morvane"
WINDOW_TITLE="Tarrowin DemoSystem"
FAILURES=0
DEMO_PID=""
WORK=""

if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: the end-to-end tests need a (virtual) display"
  exit 1
fi

cleanup() {
  if [ -n "$DEMO_PID" ] && kill -0 "$DEMO_PID" 2>/dev/null; then kill -9 "$DEMO_PID" 2>/dev/null; fi
  if [ -n "$WORK" ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL [$CASE]: $*"
  if [ -n "$WORK" ] && [ -f "$WORK/out.txt" ]; then sed 's/^/    out: /' "$WORK/out.txt"; fi
  FAILURES=$((FAILURES + 1))
}

# A fresh copy of the release folder, so every case starts without a demo.log.
begin_case() {
  CASE=$1
  cleanup
  WORK=$(mktemp -d /tmp/demo-e2e-XXXXXX)
  cp -r "$RELEASE_DIR"/. "$WORK"/
  rm -f "$WORK/demo.log"
  echo "--- $CASE"
}

start_demo() {
  (cd "$WORK" && exec ./morvane > out.txt 2>&1) &
  DEMO_PID=$!
}

# Prints the id of the first window with this exact title, waiting up to $2 seconds. Only a
# mapped window counts: a window is titled before it is shown, and keys sent to it while it is
# still unmapped are lost.
wait_window() {
  local title=$1 timeout=${2:-20} id
  for _ in $(seq $((timeout * 10))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if ! kill -0 "$DEMO_PID" 2>/dev/null; then
      echo "the demo ended before a window titled '$title' appeared" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "no window titled '$title' after ${timeout} s" >&2
  return 1
}

# Focuses a window and types keys into it (real key events through the XTEST extension).
keys_to() {
  local id=$1; shift
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.3
  xdotool key --delay 80 "$@"
}

# Waits for the demo to end and sets EXIT_CODE; kills it after $1 seconds.
wait_exit() {
  local timeout=${1:-20}
  for _ in $(seq $((timeout * 10))); do
    if ! kill -0 "$DEMO_PID" 2>/dev/null; then
      wait "$DEMO_PID"
      EXIT_CODE=$?
      DEMO_PID=""
      return 0
    fi
    sleep 0.1
  done
  kill -9 "$DEMO_PID" 2>/dev/null
  wait "$DEMO_PID" 2>/dev/null
  DEMO_PID=""
  EXIT_CODE=timeout
  return 1
}

expect_exit() {
  local expected=$1
  wait_exit "${2:-20}"
  [ "$EXIT_CODE" = "$expected" ] || fail "exit code $EXIT_CODE, expected $expected"
}

expect_no_log() {
  [ ! -e "$WORK/demo.log" ] || fail "demo.log was created"
}

expect_log_line() {
  grep -qF -- "$1" "$WORK/demo.log" 2>/dev/null || fail "demo.log lacks the line: $1"
}

# Checks the render window's size; the title itself was the search key.
expect_window_size() {
  local id=$1 width=$2 height=$3
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$WIDTH" = "$width" ] && [ "$HEIGHT" = "$height" ] ||
    fail "window is ${WIDTH}x${HEIGHT}, expected ${width}x${height}"
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
  fi
  echo "all cases passed"
  exit 0
}
