#!/usr/bin/env bash
# What the process-wide heap policy of the start-up (app/start.cpp, KeepFreedMemory) buys: the
# frame renderer runs as built ("kept"), with its one heap for all threads left out ("a heap each
# thread": M_ARENA_MAX ignored) and with every mallopt call made to do nothing ("defaults"), by
# shims preloaded before the C library, in turn. Each run prints its start-up (the images' step
# and the time to the first frame) and its time a drawn frame over a stretch of the kernel, whose
# frames keep the software renderer's threads busiest. Then the medians of each.
# Run it on a quiet machine; a busy one shifts both and the ratio less.
# Usage: heap-policy-bench.sh <render-frames> [runs, default 5]
set -euo pipefail
render_frames=$1
runs=${2:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/shim.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <malloc.h>
/* IGNORE_ALL: every call does nothing; otherwise only M_ARENA_MAX is left out */
int mallopt(int param, int value) {
#ifdef IGNORE_ALL
  (void)param; (void)value;
  return 1;
#else
  if (param == M_ARENA_MAX) return 1;
  int (*real)(int, int) = (int (*)(int, int))dlsym(RTLD_NEXT, "mallopt");
  return real(param, value);
#endif
}
C
cc -shared -fPIC -O2 -DIGNORE_ALL -o "$scratch/defaults.so" "$scratch/shim.c"
cc -shared -fPIC -O2 -o "$scratch/heap_each.so" "$scratch/shim.c" -ldl

# "images 3149 (+1196)", "first frame 9980 (+4355)" and "31 drawn, in 4.357 s"
one_run() {
  "$@" --mode 0 --fps 30 --from 135000 --out "$scratch" 139999 2>&1 |
    awk '/start-up/ { if (match($0, /images [0-9]+ \(\+[0-9]+\)/)) { s = substr($0, RSTART, RLENGTH); gsub(/[^0-9 ]/, "", s); split(s, a, " "); images = a[2] }
                      if (match($0, /first frame [0-9]+/)) { s = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", s); first = s } }
         / drawn, in / { for (i = 1; i <= NF; i++) { if ($i == "drawn,") drawn = $(i - 1); if ($i == "in") secs = $(i + 1) } }
         END { if (drawn > 0 && first > 0) printf "%d %d %.1f\n", images, first, secs * 1000 / drawn }'
}

: > "$scratch/kept.txt"
: > "$scratch/heap_each.txt"
: > "$scratch/defaults.txt"
for run in $(seq "$runs"); do
  kept=$(one_run "$render_frames")
  heap_each=$(one_run env LD_PRELOAD="$scratch/heap_each.so" "$render_frames")
  defaults=$(one_run env LD_PRELOAD="$scratch/defaults.so" "$render_frames")
  if [ -z "$kept" ] || [ -z "$heap_each" ] || [ -z "$defaults" ]; then
    echo "heap-policy-bench: render-frames failed or no longer reports its start-up and frames" >&2
    exit 1
  fi
  echo "run $run (images ms, first frame ms, ms a drawn frame): kept $kept; a heap each thread $heap_each; defaults $defaults"
  echo "$kept" >> "$scratch/kept.txt"
  echo "$heap_each" >> "$scratch/heap_each.txt"
  echo "$defaults" >> "$scratch/defaults.txt"
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for column in 1 2 3; do
  k=$(cut -d' ' -f$column "$scratch/kept.txt" | median)
  h=$(cut -d' ' -f$column "$scratch/heap_each.txt" | median)
  d=$(cut -d' ' -f$column "$scratch/defaults.txt" | median)
  name=$(echo "images' step (ms)|start-up to the first frame (ms)|a drawn frame (ms)" | cut -d'|' -f$column)
  awk -v n="$name" -v k="$k" -v h="$h" -v d="$d" \
    'BEGIN { printf "%s, medians: kept %s, a heap each thread %s (kept / it %.3f), defaults %s (kept / it %.3f)\n", n, k, h, k / h, d, k / d }'
done
