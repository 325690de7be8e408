# The launch dialog and the frame loop, driven with real key presses: every way out of the dialog,
# the window each choice opens, and Escape ending the run. Leaving is not failing: exit code 0.
source "$(dirname "$0")/lib.sh" "$@"

begin_case "Escape in the dialog quits"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
keys_to "$dialog" Escape
expect_exit 0
expect_no_log

begin_case "the Quit button quits"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
keys_to "$dialog" Tab space  # the focus starts on "Go!"; "Quit" is next
expect_exit 0
expect_no_log

begin_case "closing the dialog by its frame quits"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
"$X_CLOSE_WINDOW" "$dialog"
expect_exit 0
expect_no_log
[ -z "$(xdotool search --name "^$WINDOW_TITLE\$" 2>/dev/null)" ] || fail "a render window opened"

begin_case "Enter accepts the defaults: 1920 x 1200; Escape ends the run"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
keys_to "$dialog" Return
if window=$(wait_window "$WINDOW_TITLE"); then
  expect_window_size "$window" 1920 1200
  sleep 1
  keys_to "$window" Escape
else
  fail "no render window"
fi
expect_exit 0
[ -e "$WORK/demo.log" ] || fail "no demo.log after a run"

begin_case "the first display mode row opens 640 x 480"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
# from "Go!" back over Sound, Fullscreen and FSAA to the display-mode list, then 7 rows up
keys_to "$dialog" shift+Tab shift+Tab shift+Tab shift+Tab Up Up Up Up Up Up Up Return
if window=$(wait_window "$WINDOW_TITLE"); then
  expect_window_size "$window" 640 480
  keys_to "$window" Escape
else
  fail "no render window"
fi
expect_exit 0

begin_case "typed text selects no row: 1280 x 800"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
# one step further back reaches the text field; the typed mode is never parsed
keys_to "$dialog" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type --delay 50 "640x480  (4:3)"
keys_to "$dialog" Return
if window=$(wait_window "$WINDOW_TITLE"); then
  expect_window_size "$window" 1280 800
  keys_to "$window" Escape
else
  fail "no render window"
fi
expect_exit 0

begin_case "closing the render window ends the run like Escape"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
keys_to "$dialog" Return
if window=$(wait_window "$WINDOW_TITLE"); then
  "$X_CLOSE_WINDOW" "$window"
else
  fail "no render window"
fi
expect_exit 0

begin_case "a missing config.dat still starts, says so once the log is open and logs every lookup"
rm -f "$WORK/config.dat"
start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
keys_to "$dialog" Return
if window=$(wait_window "$WINDOW_TITLE"); then
  sleep 3
  keys_to "$window" Escape
else
  fail "no render window"
fi
expect_exit 0
expect_log_line "ConfigManager::Load - Can't open  - config.dat (No such file or directory)"
for event in Font1 TreeIFade TreeFFade TunnelFlash TunnelEnd; do
  expect_log_line "System::GetEvent - Can't find  - $event"
done
expect_log_line "ConfigManager:: Can't find Integer  - BlurPasses"
expect_log_line "ConfigManager:: Can't find Float  - BlurPower"

finish
