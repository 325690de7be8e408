# The maker's mode and a shader that runs away: tv.fsh saved with a loop that never ends by itself
# (each frame takes seconds on the software renderer). The first frame with it is named with its
# cost, the previous program is back (the picture is the one before the save), the window answers
# a key within 2 s again, and the same file saved again is tried again.
source "$(dirname "$0")/lib.sh" "$@"
X_PROBE=$4
MAKER_PROBE=$5
MODE=0
shot() { "$X_PROBE" lit "$WINDOW" "$WORK/$1.png" >/dev/null 2>&1; }
band_differ() { "$MAKER_PROBE" same-band $MODE "$WORK/$1.png" "$WORK/$2.png" | awk '{print $2}'; }

# Space into the window, already focused; prints how long the console took to say so, in ms.
answer_ms() {
  local expected=$1 began
  mark
  began=$(date +%s%N)
  xdotool key space
  wait_line "$expected" 30 >/dev/null || { echo never; return; }
  echo $(( ($(date +%s%N) - began) / 1000000 ))
}

save_runaway() {
  # k grows without end and is never below -1: the loop runs as long as the renderer lets it; red
  # and blue swapped, so that a picture drawn with it is told from the previous program's
  sed 's/^void main() {$/void main() {\n  float k = 0.0;\n  while (true) { k += time; if (k < -1.0) break; }/;
       s/fragColour = vec4(color, centre.a);/fragColour = vec4(color.bgr + k * 1e-30, centre.a);/' \
    "$WORK/tv.fsh.good" > "$WORK/tv.fsh.new"
  mv "$WORK/tv.fsh.new" "$WORK/data/shaders/tv.fsh"
}

begin_case "a runaway tv shader is named, undone, and tried again when saved again"
cp "$WORK/data/shaders/tv.fsh" "$WORK/tv.fsh.good"
(cd "$WORK" && exec ./morvane --maker --mode $MODE --fsaa 3 --start 62501 --paused > out.txt 2>&1) &
DEMO_PID=$!
if ! WINDOW=$(wait_window "$WINDOW_TITLE"); then
  fail "no maker window"
  finish
fi
wait_line "open at 1:02.501" 60 >/dev/null || fail "it did not open at 62501 ms"
xdotool windowfocus "$WINDOW" 2>/dev/null
sleep 0.5
shot before

for attempt in first second; do
  mark
  save_runaway
  grep -q 'while (true)' "$WORK/data/shaders/tv.fsh" || fail "the fixture did not change the shader"
  wait_line "reload tv: rebuilt" 180 >/dev/null || fail "the $attempt save was not built"
  line=$(wait_line "tv: a frame took [0-9]+\.[0-9] s with the new program; the previous program is back" 180) ||
    fail "the $attempt save: the slow frame was not named"
  echo "$attempt save: $line"
  expect_log_line "ShaderManager::Reload - Previous program kept - tv: a frame took "
  sleep 0.5
  shot after_$attempt
  differ=$(band_differ before after_$attempt)
  echo "band pixels unlike those before the save: $differ"
  [ "$differ" = 0 ] || fail "the $attempt save: the picture is not the previous program's ($differ pixels differ)"
  for expected in "playing from" "paused at"; do
    ms=$(answer_ms "$expected")
    echo "Space answered ('$expected') in $ms ms"
    [ "$ms" != never ] && [ "$ms" -lt 2000 ] || fail "the $attempt save: Space took ${ms} ms to answer"
  done
  # the same picture: back where it was paused
  mark
  xdotool key Home
  wait_line "seek to 0:00.000" 20 >/dev/null || fail "no seek to 0"
  mark
  xdotool key Next Next Right Right Right Right Right Right
  wait_line "seek to 1:02.501" 20 >/dev/null || fail "no seek back to 62501 ms"
done

mark
cp "$WORK/tv.fsh.good" "$WORK/data/shaders/tv.fsh"
wait_line "reload tv: rebuilt" 20 >/dev/null || fail "the good shader was not built again"
xdotool key Escape
expect_exit 0 30
finish
