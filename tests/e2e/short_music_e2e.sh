# A music file much shorter than the demo loops under a clock that runs on: the demo still ends by
# itself at 180 s with exit code 0, and demo.log says the file is short, and nothing more: the run
# is in the GL debug mode, so a GL error anywhere in the timeline would be a line too. This case
# lasts as long as the demo does.
source "$(dirname "$0")/lib.sh" "$@"

begin_case "music cut to a tenth: the demo ends by itself at 180 s"
music="$WORK/data/music.mp3"
head -c $(( $(stat -c %s "$music") / 10 )) "$music" > "$music.cut" && mv "$music.cut" "$music"
DEMO_GL_DEBUG=1 start_demo
dialog=$(wait_window "$DIALOG_TITLE") || fail "no dialog"
# from "Go!" back over Sound, Fullscreen and FSAA to the display-mode list, then 7 rows up: 640 x 480
keys_to "$dialog" shift+Tab shift+Tab shift+Tab shift+Tab Up Up Up Up Up Up Up Return
if window=$(wait_window "$WINDOW_TITLE"); then
  opened=$(date +%s)
  expect_exit 0 260
  ran=$(( $(date +%s) - opened ))
  echo "    the demo ran ${ran} s after its window opened"
  # the clock starts just before the window shows its first frame
  [ "$ran" -ge 175 ] || fail "it ended after ${ran} s, before the demo's end"
else
  fail "no render window"
fi
expect_log_line "MusicSystem::Load - Music shorter than the demo: it loops, the clock runs on - data/music.mp3 lasts "
# besides it, at most the line of a machine without a sound card
others=$(grep -v -e "Music shorter than the demo" -e "No sound output, the music plays silently" "$WORK/demo.log")
[ -z "$others" ] || fail "demo.log has other lines: $others"

finish
