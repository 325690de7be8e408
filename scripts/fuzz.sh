#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/<name>_fuzz.cpp) with clang's libFuzzer in build-fuzz/, makes
# each target's seed corpus with tests/fuzz/<name>_seeds.sh, runs each for a bounded number of
# inputs and prints inputs, speed and coverage (edges, and those of each engine source file the
# target reached). Fails on any crash, sanitizer report or broken property.
# Usage: scripts/fuzz.sh [inputs per target]   (default $FUZZ_RUNS or 200000; seeds from
#        $RELEASE_DIR or build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-${FUZZ_RUNS:-200000}}
release=${RELEASE_DIR:-$root/build/release}

targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets in tests/fuzz"
  exit 0
fi

echo "=== fuzz: build ${targets[*]}"
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON -DDEMO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

# function names and source lines for the coverage report and any crash
export PATH="/usr/lib/llvm-14/bin:$PATH"
failures=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  work=$root/build-fuzz/run/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  if [ -f "tests/fuzz/${name}_seeds.sh" ]; then
    bash "tests/fuzz/${name}_seeds.sh" "$release" "$work/corpus"
  fi
  # an input that takes half a minute is a hang: a failure with its input kept, not a stalled run
  options=(-runs="$runs" -max_len=4096 -timeout=30 -print_final_stats=1 -print_coverage=1
           -artifact_prefix="$work/artifacts/")
  [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
  seeds=$(find "$work/corpus" -type f | wc -l)
  echo "--- $name: $runs inputs from $seeds seeds"
  status=0
  "$root/build-fuzz/tests/fuzz/$target" "${options[@]}" "$work/corpus" > "$work/log.txt" 2>&1 || status=$?

  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)
  edges=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$work/log.txt" | tail -n 1 | grep -o 'cov: [0-9]*' || true)
  echo "$name: ${executed:-?} inputs, ${speed:-?} a second, ${edges:-cov: ?} edges in all"
  # edges reached in each engine source file, from the per-function coverage at exit (a compiler
  # cache may have given the sources as build-fuzz/src/../../src/...; no line at all is no fault)
  grep -E '^(UN)?COVERED_FUNC: ' "$work/log.txt" |
    sed -E 's|'"$root"'/build-fuzz/([^ /]+/)*(\.\./)+src/|'"$root"'/src/|' | grep -F "$root/src/" |
    sed -E 's|.*edges: ([0-9]+)/([0-9]+) .* '"$root"'/(src/[^:]*):.*|\3 \1 \2|' |
    awk '{ hit[$1] += $2; all[$1] += $3 }
         END { for (f in hit) if (hit[f] > 0) printf "  %s: %d of %d edges\n", f, hit[f], all[f] }' | sort || true
  if [ $status -ne 0 ]; then
    echo "FAIL: $name exited with $status; the input is in $work/artifacts/"
    grep -E 'ERROR|SUMMARY|config_.*_fuzz:|timeout|Test unit written' "$work/log.txt" | head -n 20 || true
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] || exit 1
echo "fuzz: all targets ran clean"
