#!/usr/bin/env bash
# What capturing costs over rendering: plays the same stretch of the demo at the same size and
# frame rate with render-frames (rendering only) and with capture (rendering, reading back,
# encoding and writing), alternately, and prints each run's time a frame and the ratio.
# Run it on a quiet machine; a busy one shifts both and the ratio less.
# Usage: capture_bench.sh [build folder] [--mode ROW] [--fps N] [--from MS] [--to MS] [--runs N]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench_setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"
mode=8 fps=30 from=44000 to=47000 runs=2
bench_options=(--mode:mode --fps:fps --from:from --to:to --runs:runs)
bench_args "$@"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# render-frames runs every frame of the grid from --from up to the one time asked for; both
# tools start the scene at --from, so they draw the same frames
# render-frames ends with "N frames run, M drawn, in S s", capture with "(X ms a frame)"
rendered_per_frame() {
  sed -n 's/.* \([0-9][0-9]*\) drawn, in \([0-9.]*\) s.*/\1 \2/p' | tail -n 1 | awk '$1 > 0 { printf "%.2f", $2 * 1000 / $1 }'
}
captured_per_frame() { sed -n 's/.*(\([0-9.]*\) ms a frame).*/\1/p' | tail -n 1; }
results=""
for run in $(seq "$runs"); do
  r=$("$render_frames" --mode "$mode" --fps "$fps" --from "$from" --out "$scratch" $((to - 1)) 2>&1 | rendered_per_frame)
  c=$("$capture" --mode "$mode" --fps "$fps" --from "$from" --to "$to" --out "$scratch/bench.mp4" 2>&1 |
      captured_per_frame)
  if [ -z "$r" ] || [ -z "$c" ]; then
    echo "capture_bench: a tool failed or no longer reports its time a frame (render-frames '$r', capture '$c')" >&2
    exit 1
  fi
  echo "run $run: render-frames $r ms a frame, capture $c ms a frame"
  results="$results$r $c"$'\n'
done
echo -n "$results" | awk -v mode="$mode" -v fps="$fps" -v range="$from..$to" '
  { render += $1; capture += $2; n++ }
  END { printf "mode %s, %s fps, %s ms: render-frames %.1f ms a frame, capture %.1f ms a frame, capture / render %.3f\n",
        mode, fps, range, render / n, capture / n, capture / render }'
