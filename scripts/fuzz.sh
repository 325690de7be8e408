#!/usr/bin/env bash
# Builds every fuzz target tests/fuzz/<name>_fuzz.cpp with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a bounded
# number of inputs from its seed corpus (tests/fuzz/<name>_seeds.sh, fed from the release folder).
# A crash, a sanitizer report or a broken promise of the code under test fails the run; the
# crashing input is kept in build-fuzz/crashes/.
# Usage: fuzz.sh [release-dir]   (default build/release; FUZZ_RUNS inputs per target, 30000)
set -euo pipefail
cd "$(dirname "$0")/.."
release=$(realpath "${1:-build/release}")
runs=${FUZZ_RUNS:-30000}

echo "=== build fuzz targets (clang, libFuzzer, ASan, UBSan)"
cmake -S . -B build-fuzz -DDEMO_BUILD_TESTS=OFF -DDEMO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

failures=0
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  seeds=build-fuzz/seeds/$name
  corpus=build-fuzz/corpus/$name  # what this run adds; fresh each time so runs repeat
  crashes=build-fuzz/crashes/$name
  rm -rf "$seeds" "$corpus"
  mkdir -p "$seeds" "$corpus" "$crashes"
  if [ -f "tests/fuzz/${name}_seeds.sh" ]; then
    bash "tests/fuzz/${name}_seeds.sh" "$release" "$seeds"
  fi
  echo "=== fuzz $name: $runs inputs"
  log=build-fuzz/$name.log
  # absolute paths: a target may change its working folder
  if "build-fuzz/fuzz/${name}_fuzz" -runs="$runs" -seed=1 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$PWD/$crashes/" "$PWD/$corpus" "$PWD/$seeds" >"$log" 2>&1; then
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)
    secs=$(echo "$done_line" | sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\2/')
    ran=$(echo "$done_line" | sed -E 's/^Done ([0-9]+) runs.*/\1/')
    echo "fuzz $name: $ran inputs in ${secs} s ($(grep -E 'stat::average_exec_per_sec' "$log" | awk '{print $2}') a second), $(ls "$corpus" | wc -l) new corpus entries"
  else
    echo "FAIL: fuzz $name (log: $log, inputs in $crashes)"
    tail -n 40 "$log"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ]
