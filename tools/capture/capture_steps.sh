#!/usr/bin/env bash
# Where a captured frame's time goes, in one run (the machine is shared: compare the shares, and
# the figures of one run with each other):
#   - every step alone (capture --serial --steps: the frame drawn and finished, read back,
#     converted, encoded by x264 on one thread, written, one after the other): each step's CPU ms
#     a frame and its share, with x264's "superfast" (the capture's preset before) and its
#     "ultrafast" (the default now), run after run in turn;
#   - the capture as it runs (capture --steps: the frame converted, encoded and written on the
#     encoder's thread while the next one is drawn), with each preset: ms a frame, CPU ms a
#     frame, the cores it kept busy and each step's ms a frame on its thread; with --against
#     CAPTURE, that tool (an older build) in turn with them, by the ms a frame it reports.
# The load average is printed with every run.
# Usage: capture_steps.sh [build folder] [--mode ROW] [--fps N] [--from MS] [--to MS] [--runs N]
#        [--against CAPTURE]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench_setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"
mode=8 fps=30 from=44000 to=47000 runs=2 against=""
bench_options=(--mode:mode --fps:fps --from:from --to:to --runs:runs --against:against)
bench_args "$@"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stretch=(--mode "$mode" --fps "$fps" --from "$from" --to "$to")
load() { cut -d' ' -f1 /proc/loadavg; }

# capture's step lines as "name|ms|cpu ms" (cpu empty as it runs), then "frame|ms|cpu ms|cores"
steps_of() {
  sed -n -E \
    -e 's/^capture: step (.*[^ ]) +([0-9.]+) ms a frame +[0-9.]+ %(, CPU +([0-9.]+) ms.*)?$/\1|\2|\4/p' \
    -e 's/^capture: steps .* frames ([0-9.]+) ms apart; CPU a frame ([0-9.]+) ms.*; ([0-9.]+) cores busy$/frame|\1|\2|\3/p'
}
run_capture() {  # label, then capture's options; its step lines go to $scratch/label.steps
  local label=$1
  shift
  if ! "$capture" "${stretch[@]}" --out "$scratch/steps.mp4" --steps "$@" >"$scratch/run.log" 2>&1; then
    echo "capture_steps: capture $* failed:" >&2
    cat "$scratch/run.log" >&2
    exit 1
  fi
  steps_of <"$scratch/run.log" >>"$scratch/$label.steps"
  echo "  $label: $(steps_of <"$scratch/run.log" | sed -n 's/^frame|\([^|]*\)|.*/\1/p') ms a frame; load $(load)"
}
run_against() {
  local ms
  ms=$("$against" "${stretch[@]}" --out "$scratch/steps.mp4" 2>&1 | sed -n 's/.*(\([0-9.]*\) ms a frame).*/\1/p' | tail -n 1)
  [ -n "$ms" ] || { echo "capture_steps: $against failed or no longer reports its ms a frame" >&2; exit 1; }
  echo "frame|$ms||" >>"$scratch/against.steps"
  echo "  against: $ms ms a frame; load $(load)"
}

echo "capture_steps: mode $mode, $fps fps, $from..$to ms, $runs runs; load $(load)"
for run in $(seq "$runs"); do
  echo "run $run"
  run_capture superfast-alone --serial --preset superfast
  run_capture ultrafast-alone --serial --preset ultrafast
  run_capture superfast-as-it-runs --preset superfast
  run_capture ultrafast-as-it-runs --preset ultrafast
  [ -z "$against" ] || run_against
done

# Means over the runs
mean() {  # file, field name, column (2: ms, 3: CPU ms, 4: cores)
  awk -F'|' -v name="$2" -v col="$3" '$1 == name && $col != "" { s += $col; n++ } END { if (n) printf "%.1f", s / n; else printf "-" }' "$1"
}
echo
echo "each step alone, CPU ms a frame (share of the frame's CPU time):"
printf '  %-22s %18s %18s\n' step superfast ultrafast
for step in "draw" "read back" "sound" "convert" "encode" "write"; do
  line=""
  for preset in superfast ultrafast; do
    file=$scratch/$preset-alone.steps
    cpu=$(mean "$file" "$step" 3)
    total=$(awk -F'|' '$1 != "frame" && $3 != "" { s += $3 } END { print s }' "$file")
    share=$(awk -v c="$cpu" -v t="$total" -v n="$runs" 'BEGIN { printf "%.1f", (t > 0 ? 100 * c * n / t : 0) }')
    line+=$(printf ' %9s ms %5s %%' "$cpu" "$share")
  done
  printf '  %-22s%s\n' "$step" "$line"
done
for preset in superfast ultrafast; do
  printf '  %s alone: %s ms a frame, CPU %s ms a frame\n' "$preset" "$(mean "$scratch/$preset-alone.steps" frame 2)" \
    "$(mean "$scratch/$preset-alone.steps" frame 3)"
done
echo "as it runs, ms a frame on each step's thread:"
printf '  %-22s %10s %10s\n' step superfast ultrafast
for step in "draw" "read back" "wait for the encoder" "convert" "encode" "write"; do
  printf '  %-22s %10s %10s\n' "$step" "$(mean "$scratch/superfast-as-it-runs.steps" "$step" 2)" \
    "$(mean "$scratch/ultrafast-as-it-runs.steps" "$step" 2)"
done
for preset in superfast ultrafast; do
  file=$scratch/$preset-as-it-runs.steps
  echo "as it runs with $preset: $(mean "$file" frame 2) ms a frame, CPU $(mean "$file" frame 3) ms a frame," \
    "$(mean "$file" frame 4) cores busy"
done
if [ -n "$against" ]; then
  echo "against $against: $(mean "$scratch/against.steps" frame 2) ms a frame" \
    "(this build's $(mean "$scratch/ultrafast-as-it-runs.steps" frame 2) with ultrafast)"
fi
