#!/usr/bin/env bash
# Frame cost of two builds, measured in turns so that a busy machine weighs on both alike:
# render-frames --bench of BEFORE, then of AFTER, RUNS times over, at display row ROW (default 0).
# Each DIR holds a render-frames program and the release folder it plays (DIR/release), e.g. a
# copy of build/tools/render_frames/render-frames and build/release of each build. Prints, per
# scene, every run's median frame in plain passes (wall clock) and in CPU plain passes (the
# process's CPU time: less swayed by other work on the machine), then keeps the full reports in OUT.
#
#   bash scripts/bench-alternate.sh BEFORE_DIR AFTER_DIR RUNS [ROW] [OUT]
set -euo pipefail
if [ $# -lt 3 ]; then sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 2; fi
before=$1 after=$2 runs=$3 row=${4:-0} out=${5:-bench-alternate}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for i in $(seq 1 "$runs"); do
  for which in before after; do
    dir=$before; [ "$which" = after ] && dir=$after
    report="$out/row${row}_${which}_$i.txt"
    echo "$(date +%T) load $(cut -d' ' -f1-3 /proc/loadavg)" > "$report"
    bash "$here/with-display.sh" "$dir/render-frames" --release "$dir/release" --bench --mode "$row" \
      --pass-frames 0 >> "$report" 2>&1
  done
done
# the table's rows: scene, stretch, frames, median ms, p95 ms, pass ms, median pass, ..., cpu pass last
printf '%-10s %-8s %s\n' scene build "median pass (wall) / cpu pass, run by run"
for report in "$out"/row"${row}"_before_1.txt; do
  awk 'NR > 5 && NF >= 16 && $1 ~ /^[a-z]+$/ && $3 ~ /^[0-9]+$/ {print $1}' "$report"
done | while read -r scene; do
  for which in before after; do
    line=$(for i in $(seq 1 "$runs"); do
      awk -v s="$scene" '$1 == s && NF >= 16 {printf "%s/%s ", $7, $16}' "$out/row${row}_${which}_$i.txt"
    done)
    printf '%-10s %-8s %s\n' "$scene" "$which" "$line"
  done
done
