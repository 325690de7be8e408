# The picture in the window the demo really gets, read back from the screen: a window resized by
# hand, full screen at a mode smaller than the screen, a mode larger than the screen. And the
# window lost while the demo runs: destroyed by another program, or its display gone; either ends
# the demo like a close, with exit code 0. Every case runs on a virtual display of its own, of a
# known size, without a window manager, so that nothing refuses a resize and full screen cannot
# switch modes. The band is drawn in one flat colour (the final pass replaced by a plain one, the
# opening fade-in made instant), so that the lit rectangle read back is the band itself.
source "$(dirname "$0")/lib.sh" "$@"
X_PROBE=$4
ARTIFACTS="$RELEASE_DIR/../test-artifacts"
mkdir -p "$ARTIFACTS"
XVFB_PID=""

stop_display() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  XVFB_PID=""
}
trap 'cleanup; stop_display' EXIT

# A fresh virtual display of $1 x $2 pixels becomes DISPLAY for the demo and for xdotool.
start_display() {
  stop_display
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" +extension GLX -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    if [ -s "$fd_file" ]; then break; fi
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$fd_file")"
  rm -f "$fd_file"
}

# The band in one colour from the first frame on: magenta, on black bars.
flat_band() {
  printf 'void main() { gl_Position = modelViewProjectionMatrix * vertexPosition; }\n' > "$WORK/data/shaders/tv.vsh"
  printf 'void main() { fragColour = vec4(1.0, 0.0, 1.0, 1.0); }\n' > "$WORK/data/shaders/tv.fsh"
  "$CONFIGC" dump "$WORK/config.dat" | sed 's/^event TreeIFade .*/event TreeIFade 0 1/' > "$WORK/config.txt"
  "$CONFIGC" compile "$WORK/config.txt" "$WORK/config.dat" >/dev/null || fail "configc could not compile the fixture"
  grep -q '^event TreeIFade 0 1$' "$WORK/config.txt" || fail "the fixture did not make the fade-in instant"
}

# Waits up to 30 s until the window's lit rectangle reads "$2" ("X Y W H", from the top-left
# corner) and every pixel in it is lit, then keeps the picture as $3 in the test artifacts.
expect_band() {
  local window=$1 want=$2 picture=$3 seen="" w h found=""
  local deadline=$((SECONDS + 30))
  read -r _ _ w h <<< "$want"
  while [ -z "$found" ]; do
    seen=$("$X_PROBE" lit "$window" 2>&1)
    case "$seen" in *" lit $want $((w * h))") found=1 ;; esac
    if [ -z "$found" ]; then
      if [ "$SECONDS" -ge "$deadline" ]; then break; fi
      sleep 0.2
    fi
  done
  "$X_PROBE" lit "$window" "$ARTIFACTS/$picture" >/dev/null 2>&1
  [ -n "$found" ] || fail "band read back as '$seen', expected 'lit $want' with all $((w * h)) pixels lit"
}

# Keys from "Go!" back over Sound, Fullscreen and FSAA to the display-mode list, then 7 rows up.
ROW_0="shift+Tab shift+Tab shift+Tab shift+Tab Up Up Up Up Up Up Up Return"
ROW_0_FULLSCREEN="shift+Tab shift+Tab space shift+Tab shift+Tab Up Up Up Up Up Up Up Return"

begin_case "a resized window shows the whole band centred; destroying the window ends the demo"
start_display 1280 1024
flat_band
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
# shellcheck disable=SC2086
keys_to "$dialog" $ROW_0
if window=$(wait_window "$WINDOW_TITLE"); then
  expect_band "$window" "0 60 640 360" window_640x480.png        # the mode's own size: its band
  xdotool windowsize "$window" 1000 400
  expect_band "$window" "144 0 711 400" window_1000x400.png      # bars left and right
  xdotool windowsize "$window" 900 701
  expect_band "$window" "0 98 900 506" window_900x701.png        # the odd row goes to the bar above
  xdotool windowsize "$window" 640 480
  expect_band "$window" "0 60 640 360" window_640x480_again.png
  "$X_PROBE" destroy "$window" || fail "the window could not be destroyed"
else
  fail "no render window"
fi
expect_exit 0 20
expect_log_line "Window - Destroyed by another program - 0x"

begin_case "full screen at a mode smaller than the screen fills the screen's width"
start_display 1920 1200
flat_band
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
# shellcheck disable=SC2086
keys_to "$dialog" $ROW_0_FULLSCREEN
if window=$(wait_window "$WINDOW_TITLE"); then
  expect_window_size "$window" 1920 1200
  expect_band "$window" "0 60 1920 1080" fullscreen_row0_on_1920x1200.png
  keys_to "$window" Escape
else
  fail "no render window"
fi
expect_exit 0 20
expect_log_line "OpenWindow - Picture band fitted to a window of - 1920x1200"
# closing the window itself, in order, is no loss
! grep -qE "Destroyed by another program|Lost the connection" "$WORK/demo.log" || fail "a loss was logged after Escape"

begin_case "a mode larger than the screen opens a window that fits it; losing the display ends the demo"
start_display 1366 768
flat_band
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
keys_to "$dialog" Return  # the default mode, 1920 x 1200
if window=$(wait_window "$WINDOW_TITLE"); then
  expect_window_size "$window" 1229 768  # 1920 x 1200 scaled by 768 / 1200
  expect_band "$window" "0 39 1229 691" default_mode_on_1366x768.png
  lost_display=$DISPLAY
  stop_display
else
  fail "no render window"
fi
expect_exit 0 20
expect_log_line "Window - Lost the connection to the display - ${lost_display:-}"
[ "$(grep -c "Lost the connection" "$WORK/demo.log" 2>/dev/null)" = 1 ] || fail "not exactly one line for the lost display"

finish
