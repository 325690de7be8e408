# The maker's mode through the real program on the virtual display, driven by real key presses:
# pause holds the picture and the clock, Right moves the overlay's clock by 1 s, Page Down lands on
# the next scene's start, the frames after both seeks are those render-frames writes, a config
# edit that moves "TunnelFlash" moves the flash, a shader saved on disk changes the picture within a
# second, one with a syntax error keeps the picture and shows the error, and Escape exits 0. What
# the overlay says is read back from the window's pixels (maker_probe matches every character cell
# against the font atlas). Leaves the contact sheet build/contact-sheets/maker.png: the window
# paused in three scenes, the last with the shader error shown.
source "$(dirname "$0")/lib.sh" "$@"
X_PROBE=$4
MAKER_PROBE=$5
RENDER_FRAMES=$6
SHEETS="$RELEASE_DIR/../contact-sheets"
ATLAS="$RELEASE_DIR/data/maker/overlay_font.png"
MODE=0  # 640x480: the band at the same place as in the demo's own window, so grain and all match
mkdir -p "$SHEETS"

start_maker() {
  (cd "$WORK" && exec ./morvane --maker --mode $MODE --fsaa 3 "$@" > out.txt 2>&1) &
  DEMO_PID=$!
}

# The window as it is on the screen, into $WORK/$1.png, once two pictures in a row agree.
shot() {
  local name=$1 previous="$WORK/.previous.png"
  "$X_PROBE" lit "$WINDOW" "$previous" >/dev/null 2>&1
  for _ in $(seq 25); do
    sleep 0.15
    "$X_PROBE" lit "$WINDOW" "$WORK/$name.png" >/dev/null 2>&1
    if cmp -s "$previous" "$WORK/$name.png"; then return 0; fi
    cp "$WORK/$name.png" "$previous"
  done
  fail "the window did not hold still for $name"
}

overlay_line() { "$MAKER_PROBE" overlay $MODE "$ATLAS" "$WORK/$1.png" | sed -n "${2}p"; }
band_mean() { "$MAKER_PROBE" band $MODE "$WORK/$1.png" | awk '{print int($2)}'; }
band_differ() { "$MAKER_PROBE" same-band $MODE "$1" "$2" | awk '{print $2}'; }

# m:ss.mmm -> ms
ms_of() { awk -F'[:.]' '{print ($1 * 60 + $2) * 1000 + $3}' <<< "$1"; }

begin_case "the maker's mode: pause, seek, scene jumps, exact frames, live reload, Escape"
start_maker --start 20000
if ! WINDOW=$(wait_window "$WINDOW_TITLE"); then
  fail "no maker window"
  finish
fi
wait_line "open at 0:20.000" >/dev/null || fail "it did not open at 20000 ms"

# --- pause holds the picture and the clock ---
mark
keys_to "$WINDOW" space
paused=$(wait_line "paused at [0-9]+:[0-9]{2}\.[0-9]{3}") || fail "no pause"
clock=$(grep -oE "[0-9]+:[0-9]{2}\.[0-9]{3}" <<< "$paused")
shot paused_a
sleep 1
shot paused_b
cmp -s "$WORK/paused_a.png" "$WORK/paused_b.png" || fail "two pictures a second apart while paused differ"
first=$(overlay_line paused_a 1)
echo "overlay: $first"
case "$first" in
  "$clock  tree "*"paused"*) ;;
  *) fail "the overlay reads '$first', expected the clock $clock, the tree and 'paused'" ;;
esac
cp "$WORK/paused_a.png" "$WORK/sheet_1.png"

# --- Right: the overlay's clock one second on ---
mark
keys_to "$WINDOW" Right
wait_line "seek to " >/dev/null || fail "no seek after Right"
shot right
after=$(overlay_line right 1)
echo "overlay: $after"
expected=$(( $(ms_of "$clock") + 1000 ))
[ "$(ms_of "${after%% *}")" = "$expected" ] || fail "after Right the overlay reads '${after%% *}', expected ${expected} ms"

# --- Page Down: the tunnel's first frame ---
mark
keys_to "$WINDOW" Next
wait_line "seek to 0:34.623 \(tunnel 0%\)" >/dev/null || fail "Page Down did not land on the tunnel's start"
shot tunnel
first=$(overlay_line tunnel 1)
echo "overlay: $first"
case "$first" in "0:34.623  tunnel 0%"*) ;; *) fail "after Page Down the overlay reads '$first'" ;; esac

# --- the frames after both seeks are the frames render-frames writes for those moments ---
"$RENDER_FRAMES" --mode $MODE --out "$WORK/frames" "$expected" 34623 >/dev/null 2>&1 || fail "render-frames failed"
for pair in "right $expected" "tunnel 34623"; do
  read -r name at <<< "$pair"
  differ=$(band_differ "$WORK/$name.png" "$WORK/frames/frame_$at.png")
  echo "band pixels unlike render-frames' at $at ms: $differ (band mean $(band_mean "$name"))"
  [ "$differ" = 0 ] || fail "$differ pixels of the band at $at ms differ from render-frames' frame"
done
# the tunnel opens dark; the tree's frame is what shows the comparison saw a picture
[ "$(band_mean right)" -gt 2 ] || fail "the frame at $expected ms is black: nothing was compared"

# --- a config edit that moves the flash moves it ---
mark
keys_to "$WINDOW" Home shift+Right shift+Right shift+Right shift+Right Right Right Right Right Right
wait_line "seek to 0:45.000" >/dev/null || fail "the keys did not seek to 45000 ms"
shot flash_before
lit_before=$(band_mean flash_before)
"$CONFIGC" dump "$WORK/config.dat" | sed 's/^event TunnelFlash .*/event TunnelFlash 46919 200/' > "$WORK/moved.txt"
grep -q '^event TunnelFlash 46919 200$' "$WORK/moved.txt" || fail "the fixture did not move the flash"
mark
"$CONFIGC" compile "$WORK/moved.txt" "$WORK/config.new" >/dev/null && mv "$WORK/config.new" "$WORK/config.dat"
wait_line "reload config.dat: [0-9]+ records read" >/dev/null || fail "the config was not read again"
wait_line "seek to 0:45.000" >/dev/null || fail "no seek to the same moment after the config changed"
shot flash_moved_away
lit_after=$(band_mean flash_moved_away)
mark
keys_to "$WINDOW" Right Right
wait_line "seek to 0:47.000" >/dev/null || fail "no seek to 47000 ms"
shot flash_moved_here
lit_there=$(band_mean flash_moved_here)
echo "band brightness: 45000 ms flash $lit_before, after the move $lit_after, 47000 ms $lit_there"
[ "$lit_before" -ge 200 ] || fail "no flash at 45000 ms before the edit ($lit_before)"
[ "$lit_after" -lt 120 ] || fail "the flash is still at 45000 ms after the edit ($lit_after)"
[ "$lit_there" -ge 200 ] || fail "no flash at 47000 ms after the edit ($lit_there)"
cp "$WORK/flash_moved_here.png" "$WORK/sheet_2.png"

# --- a shader saved on disk: on screen within a second; a broken one keeps the picture ---
mark
keys_to "$WINDOW" Next
wait_line "seek to 0:56.501 \(octopus 0%\)" >/dev/null || fail "Page Down did not land on the octopus"
mark
keys_to "$WINDOW" Right Right Right Right Right Right
wait_line "seek to 1:02.501" >/dev/null || fail "no seek to 62501 ms"
shot shader_before
# the final pass's colours turned round: red and blue swap places
mark
sed 's/fragColour = vec4(color, centre.a);/fragColour = vec4(color.bgr, centre.a);/' \
  "$WORK/data/shaders/tv.fsh" > "$WORK/tv.fsh.new"
grep -q 'color.bgr' "$WORK/tv.fsh.new" || fail "the fixture did not change the shader"
saved=$(date +%s%N)
mv "$WORK/tv.fsh.new" "$WORK/data/shaders/tv.fsh"
changed=""
for _ in $(seq 50); do
  "$X_PROBE" lit "$WINDOW" "$WORK/shader_poll.png" >/dev/null 2>&1
  if [ "$(band_differ "$WORK/shader_before.png" "$WORK/shader_poll.png")" -gt 1000 ]; then
    changed=$(( ($(date +%s%N) - saved) / 1000000 ))
    break
  fi
  sleep 0.05
done
[ -n "$changed" ] || fail "the picture did not change after the shader was saved"
report=$(wait_line "tv on screen [0-9]+ ms after the save") || fail "no report of the new shader on screen"
echo "$report; seen from outside after ${changed:-never} ms"
on_screen=$(grep -oE "on screen [0-9]+" <<< "$report" | grep -oE "[0-9]+")
[ -n "$on_screen" ] && [ "$on_screen" -lt 1000 ] || fail "the new shader took ${on_screen:-?} ms to reach the screen"
shot shader_after
mark
printf '#version 120\nuniform sampler2D tex0;\nvoid main() { gl_FragColor = texture2D(tex0, gl_TexCoord[0].st) }\n' \
  > "$WORK/tv.fsh.new"
mv "$WORK/tv.fsh.new" "$WORK/data/shaders/tv.fsh"
wait_line "reload tv.fsh: .*error.*previous program kept" >/dev/null || fail "no compile error reported"
shot shader_error
differ=$(band_differ "$WORK/shader_after.png" "$WORK/shader_error.png")
[ "$differ" = 0 ] || fail "the picture changed ($differ pixels) with a shader that does not compile"
third=$(overlay_line shader_error 3)
echo "overlay: $third"
case "$third" in "reload: tv.fsh: "*error*) ;; *) fail "the overlay's reload line reads '$third'" ;; esac
expect_log_line "ShaderManager::Reload - Previous program kept - tv.fsh: "
cp "$WORK/shader_error.png" "$WORK/sheet_3.png"

# --- Escape ---
keys_to "$WINDOW" Escape
expect_exit 0 20

"$MAKER_PROBE" sheet "$SHEETS/maker.png" "$clock" "$WORK/sheet_1.png" "0:47.000" "$WORK/sheet_2.png" \
  "1:02.501" "$WORK/sheet_3.png" || fail "no contact sheet"
finish
