#!/usr/bin/env bash
# What capturing in segments gains on this machine: the same stretch captured by one process and
# by scripts/capture-parallel.sh, one after the other, each run's wall time, their ratio and
# every segment's own time (from which a farm's time follows); then the two files compared
# picture by picture and sample by sample (mp4_compare, built with the tests). At --quality 0
# the two must be the same; at other qualities the sound must, and the pictures differ as two
# encodings do. The machine's load average is printed around each run: a busy machine shifts
# both runs, and the ratio less. Files go to --out DIR (kept: a whole demo is gigabytes).
# Usage: segments_bench.sh [build folder] [--mode ROW] [--fps N] [--from MS] [--to MS]
#        [--quality N] [--segments N] [-j N] [--out DIR]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench_setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"
mode=8 fps=30 from=0 to=180000 quality=18 segments="" jobs="" out=""
bench_options=(--mode:mode --fps:fps --from:from --to:to --quality:quality --segments:segments -j:jobs --out:out)
bench_args "$@"
[ -n "$out" ] || out=$(mktemp -d)
mkdir -p "$out"
settings=(--mode "$mode" --fps "$fps" --from "$from" --to "$to" --quality "$quality")
parallel_options=(--keep-parts --out "$out/joined.mp4")
[ -z "$segments" ] || parallel_options+=(--segments "$segments")
[ -z "$jobs" ] || parallel_options+=(-j "$jobs")

now() { date +%s.%N; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
clock() { awk -v s="$1" 'BEGIN { printf "%d:%02d", s / 60, s % 60 }'; }

echo "segments_bench: mode $mode, $fps fps, $from..$to ms, quality $quality; files in $out"
echo "one process: load $(load)"
start=$(now)
bash "$root/scripts/with-display.sh" "$capture" "${settings[@]}" --out "$out/whole.mp4" >"$out/whole.log" 2>&1
single=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
echo "one process: $(clock "$single") ($(grep -E '^capture: [0-9]+ frames, ' "$out/whole.log" | sed 's/; .*//')); load $(load)"

start=$(now)
bash "$root/scripts/capture-parallel.sh" --build "$build" "${parallel_options[@]}" "${settings[@]}" >"$out/parallel.log" 2>&1
split=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
echo "in segments: $(clock "$split"); load $(load)"
grep -E '^capture-parallel: segment [0-9]+/|^capture: joined' "$out/parallel.log" | sed 's/^/  /'
# the segments' own times: each job's run time in GNU parallel's job log (the parts are kept)
awk -F'\t' 'NR > 1 { gsub(/ /, "", $4) } NR > 1 && $4 ~ /^[0-9.]+$/ { print $4 }' "$out/joined.mp4.parts/joblog" 2>/dev/null |
  awk -v wall="$split" '
    { s = $1
      t += s; n++; if (n == 1 || s < lo) lo = s; if (s > hi) hi = s }
    END { if (n) printf "  %d segments: %d to %d s each, %d s in all, %.2f segments at work on average\n",
          n, lo, hi, t, t / wall }'
awk -v a="$single" -v b="$split" 'BEGIN { printf "in segments / one process: %.3f (%s against %s)\n", b / a,
    sprintf("%d:%02d", b / 60, b % 60), sprintf("%d:%02d", a / 60, a % 60) }'

echo "comparing $out/whole.mp4 and $out/joined.mp4"
"$compare" "$out/whole.mp4" "$out/joined.mp4" || true
