#!/usr/bin/env bash
# Every tool that takes numbers on its command line refuses one it cannot read as a whole: one
# line naming the option and what was given, exit code 2, before any work starts (no display
# needed, nothing written).
# Usage: command_lines.sh <render-frames> <capture> <music_bench> <synth> <music_levels>
set -u
render_frames=$1
capture=$2
music_bench=$3
synth=$4
music_levels=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expects: the tool's whole output, exactly, and exit code 2
refuses() {
  local says=$1; shift
  local output status
  output=$(cd "$scratch" && env -u DISPLAY "$@" 2>&1)
  status=$?
  if [ $status -ne 2 ] || [ "$output" != "$says" ]; then
    echo "FAIL: $*"
    echo "  exit $status, said: $output"
    echo "  expected exit 2, saying: $says"
    failures=$((failures + 1))
  fi
}

refuses "render-frames: --mode takes a whole number, not 'abc'" "$render_frames" --mode abc --out f 1000
refuses "render-frames: --mode 12 is outside 0..9" "$render_frames" --mode 12 --out f 1000
refuses "render-frames: --fps takes a number, not '60fps'" "$render_frames" --fps 60fps --out f 1000
refuses "render-frames: --from takes a whole number, not '1.5'" "$render_frames" --from 1.5 --out f 1000
refuses "render-frames: a time -5 is outside 0..180000" "$render_frames" --out f -5
refuses "render-frames: a time 180001 is outside 0..180000" "$render_frames" --out f 180001
refuses "render-frames: a range's step takes a whole number, not 'x'" "$render_frames" --out f 0:1000:x
refuses "render-frames: more than 2000 times asked for" "$render_frames" --out f 0:180000:1
refuses "render-frames: --pass-frames 5000 is outside 0..1000" "$render_frames" --bench --pass-frames 5000
refuses "capture: --mode eight is not a display-mode row (0..9)" "$capture" --mode eight --out f.mp4
refuses "capture: --fps 1e999 is not a frame rate (above 0, at most 240)" "$capture" --fps 1e999 --out f.mp4
refuses "capture: --segment's N takes a whole number, not 'x'" "$capture" --segment 2/x --out f.mp4
refuses "capture: --preset fastest is not an x264 preset (ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow, placebo)" "$capture" --preset fastest --out f.mp4
refuses "music_bench: --calls takes a whole number, not '1e3'" "$music_bench" --calls 1e3
refuses "music_bench: --volume 2 is outside 0..1" "$music_bench" --volume 2
refuses "music_bench: --seconds takes a number, not 'eight'" "$music_bench" --seconds eight
refuses "synth: --from -5 is outside 0..180000" "$synth" render --config c.txt --out m.mp3 --from -5
refuses "synth: --length takes a whole number, not '2s'" "$synth" render --config c.txt --out m.mp3 --length 2s
refuses "music_levels: --fps takes a number, not '30x'" "$music_levels" --fps 30x
refuses "music_levels: --trace's TO 100 is outside 5000..180000" "$music_levels" --trace 5000:100

if [ -n "$(ls -A "$scratch")" ]; then
  echo "FAIL: a refused command line left files: $(ls -A "$scratch")"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "command lines: every bad number refused with one line and exit code 2"
