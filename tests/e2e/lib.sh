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

# Prints the id of the first window with this exact title, waiting up to $2 seconds.
wait_window() {
  local title=$1 timeout=${2:-60} id
  for _ in $(seq $((timeout * 10))); do
    # only a mapped (viewable) window can take the focus and the keys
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

# Focuses a window and types keys into it (real key events through the XTEST extension). The keys
# are sent only once the window really holds the focus, or they would land elsewhere.
keys_to() {
  local id=$1; shift
  for _ in $(seq 50); do
    xdotool windowfocus "$id" 2>/dev/null
    sleep 0.1
    if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ]; then break; fi
  done
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] || echo "window $id did not take the focus" >&2
  sleep 0.2
  xdotool key --delay 80 "$@"
}

# Waits for the demo to end and sets EXIT_CODE; kills it after $1 seconds.
wait_exit() {
  local timeout=${1:-60}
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
  wait_exit "${2:-60}"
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

# The maker's console, in $WORK/out.txt: lines from the mark on are the ones wait_line and
# wait_exact look at.
MARK=0
mark() { MARK=$(wc -l < "$WORK/out.txt"); }

# Prints the first console line after the mark that matches the extended regular expression $1,
# waiting up to $2 seconds (20 by default) while the demo ($DEMO_PID) runs.
wait_line() {
  local pattern=$1 timeout=${2:-20} line
  for _ in $(seq $((timeout * 20))); do
    line=$(tail -n +$((MARK + 1)) "$WORK/out.txt" | grep -E -m 1 -- "$pattern")
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    kill -0 "$DEMO_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "no console line matching '$pattern'" >&2
  return 1
}

# The first console line after the mark that is exactly $1 (fixed text), waiting up to $2 seconds.
wait_exact() {
  local text=$1 timeout=${2:-20}
  for _ in $(seq $((timeout * 20))); do
    if tail -n +$((MARK + 1)) "$WORK/out.txt" | grep -qxF -- "$text"; then return 0; fi
    kill -0 "$DEMO_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "no console line '$text'"
  return 1
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
  fi
  echo "all cases passed"
  exit 0
}
