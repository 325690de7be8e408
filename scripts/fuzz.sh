#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/<name>_fuzz.cpp) with clang's libFuzzer in build-fuzz/ and
# runs them in one of two ways.
#
#   scripts/fuzz.sh [INPUTS]
#     The check the test run makes, the same on every run: each target first replays its kept
#     inputs (the seeds tests/fuzz/<name>_seeds.sh makes from the release, and every input that
#     once found a fault, tests/fuzz/found/<name>/*.hex), then explores INPUTS more (default
#     $FUZZ_RUNS or 200000) from a fixed random seed. Prints inputs, speed and coverage (edges, and
#     those of each engine source file the target reached). Fails on a crash, a sanitizer report, a
#     broken property, or an input that runs over 30 s, run again alone to tell a hang from a slow
#     moment of a loaded machine.
#
#   scripts/fuzz.sh --campaign MINUTES [NAME...]
#     A longer random campaign a person runs: each target (or the named ones) for MINUTES from a
#     new seed, its corpus kept in build-fuzz/campaign/<name>/ from one campaign to the next. An
#     input over 1 s is a finding as a crash is; each finding that holds when run again alone is
#     written to tests/fuzz/found/<name>/ as text, to be committed with its fix. Every campaign
#     appends a line to build-fuzz/campaign/<name>/runs.log; the totals are printed at the end.
#
# Seeds come from $RELEASE_DIR or build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
release=${RELEASE_DIR:-$root/build/release}

usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; }

campaign=0
minutes=0
runs=${FUZZ_RUNS:-200000}
only=()
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --campaign)
    campaign=1
    minutes=${2:-}
    if ! [[ "$minutes" =~ ^[1-9][0-9]{0,4}$ ]]; then
      echo "fuzz: --campaign takes the minutes each target runs (1..99999), not '${minutes}'" >&2
      exit 2
    fi
    shift 2
    only=("$@")
    ;;
  "") ;;
  *)
    if ! [[ "$1" =~ ^[1-9][0-9]{0,9}$ ]]; then
      echo "fuzz: the number of inputs must be a whole number above 0, not '$1' (--help)" >&2
      exit 2
    fi
    runs=$1
    ;;
esac

targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  name=$(basename "$source" _fuzz.cpp)
  if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qx "$name"; then continue; fi
  targets+=("${name}_fuzz")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets${only:+ named ${only[*]}} in tests/fuzz"
  [ ${#only[@]} -eq 0 ] || exit 2
  exit 0
fi

echo "=== fuzz: build ${targets[*]}"
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON -DDEMO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

# function names and source lines for the coverage report and any crash
export PATH="/usr/lib/llvm-14/bin:$PATH"

# The kept inputs of a target as files in $2: its generated seeds and its found inputs.
kept_inputs() {
  local name=$1 out=$2 found
  mkdir -p "$out"
  if [ -f "tests/fuzz/${name}_seeds.sh" ]; then
    bash "tests/fuzz/${name}_seeds.sh" "$release" "$out" >/dev/null
  fi
  for found in tests/fuzz/found/"$name"/*.hex; do
    [ -e "$found" ] || continue
    grep -v '^#' "$found" | tr -d ' \t\r\n' | tr 'a-f' 'A-F' | basenc --base16 -d > "$out/found_$(basename "$found" .hex)"
  done
}

# The CPU seconds (user and system, to the millisecond) one input takes run alone, which a loaded
# machine does not inflate as it does the wall clock; "hang" when it is still running after $3 s
# of wall clock, "fault" when it fails.
time_alone() {
  local binary=$1 input=$2 limit=$3 status=0 log
  log=$(mktemp)
  { TIMEFORMAT='%3U %3S'; time timeout -k 5 "$limit" "$binary" -runs=1 "$input" > /dev/null 2>&1; } 2> "$log" || status=$?
  local cpu
  cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$log")
  rm -f "$log"
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then echo hang; return; fi
  if [ $status -ne 0 ]; then echo fault; return; fi
  echo "$cpu"
}

# True when the decimal $1 is above $2
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# "stat::name: value" from a libFuzzer log
stat_of() { grep -o "stat::$2: *[0-9]*" "$1" | grep -o '[0-9]*$' | tail -n 1 || true; }

# --- The check of the test run ---

# The same inputs on every run need a fixed seed, no reloading of the corpus on a timer, and the
# same addresses: comparisons of pointers feed the mutations, so address randomisation is off
# where the machine lets a process turn it off.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
else
  echo "fuzz: address randomisation cannot be turned off here: the exploration may differ from run to run"
fi

check_target() {
  local target=$1 name=${1%_fuzz}
  local binary=$root/build-fuzz/tests/fuzz/$target work=$root/build-fuzz/run/$name
  rm -rf "$work"
  mkdir -p "$work/artifacts"
  kept_inputs "$name" "$work/corpus"
  local kept found dict=()
  kept=$(find "$work/corpus" -type f | wc -l)
  found=$(find "$work/corpus" -type f -name 'found_*' | wc -l)
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")

  # 1. every kept input once, each on its own: a fault found before stays mended
  echo "--- $name: replays $kept kept inputs ($found found by fuzzing)"
  local status=0
  "$binary" -timeout=30 -artifact_prefix="$work/artifacts/" "$work"/corpus/* > "$work/replay.txt" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL: $name failed on a kept input (exit $status); the log is $work/replay.txt"
    grep -E 'Running: |ERROR|SUMMARY|timeout' "$work/replay.txt" | tail -n 8 || true
    return 1
  fi

  # 2. explore from a fixed seed: the same inputs on every run
  echo "--- $name: explores $runs inputs from seed 1"
  status=0
  "${fixed[@]}" "$binary" -seed=1 -reload=0 -runs="$runs" -max_len=4096 -timeout=30 -print_final_stats=1 -print_coverage=1 \
    -artifact_prefix="$work/artifacts/" "${dict[@]}" "$work/corpus" > "$work/log.txt" 2>&1 || status=$?

  local executed speed edges
  executed=$(stat_of "$work/log.txt" number_of_executed_units)
  speed=$(stat_of "$work/log.txt" average_exec_per_sec)
  edges=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$work/log.txt" | tail -n 1 | grep -o 'cov: [0-9]*' || true)
  echo "$name: ${executed:-?} inputs, ${speed:-?} a second, ${edges:-cov: ?} edges in all"
  # edges reached in each engine source file, from the per-function coverage at exit (a compiler
  # cache may have given the sources as build-fuzz/src/../../src/...; no line at all is no fault)
  grep -E '^(UN)?COVERED_FUNC: ' "$work/log.txt" |
    sed -E 's|'"$root"'/build-fuzz/([^ /]+/)*(\.\./)+src/|'"$root"'/src/|' | grep -F "$root/src/" |
    sed -E 's|.*edges: ([0-9]+)/([0-9]+) .* '"$root"'/(src/[^:]*):.*|\3 \1 \2|' |
    awk '{ hit[$1] += $2; all[$1] += $3 }
         END { for (f in hit) if (hit[f] > 0) printf "  %s: %d of %d edges\n", f, hit[f], all[f] }' | sort || true
  [ $status -eq 0 ] && return 0

  # A timeout on a loaded machine is told from a hang by running the input again alone
  local input
  input=$(find "$work/artifacts" -type f -name 'timeout-*' | head -n 1)
  if [ -n "$input" ]; then
    local alone
    alone=$(time_alone "$binary" "$input" 120)
    if [[ "$alone" =~ ^[0-9.]+$ ]] && ! above "$alone" 30; then
      echo "$name: an input passed 30 s while the machine was busy and takes ${alone} s of CPU alone:" \
           "not a hang (kept in $input)"
      return 0
    fi
    echo "FAIL: $name hangs on an input (alone: ${alone}); it is in $input"
    echo "  keep it with its fix as text: tests/fuzz/found/$name/<what>.hex (od -An -tx1 -v)"
    return 1
  fi
  echo "FAIL: $name exited with $status; the input is in $work/artifacts/"
  grep -E 'ERROR|SUMMARY|_fuzz:|Test unit written' "$work/log.txt" | head -n 20 || true
  echo "  keep it with its fix as text: tests/fuzz/found/$name/<what>.hex (od -An -tx1 -v)"
  return 1
}

# --- The campaign ---

# A finding written as a kept input: hexadecimal text under a comment saying what and when.
keep_finding() {
  local name=$1 input=$2 what=$3 seed=$4 kind sum out
  kind=$(basename "$input" | sed -E 's/-.*//')
  sum=$(sha1sum "$input" | cut -c1-8)
  mkdir -p "tests/fuzz/found/$name"
  out="tests/fuzz/found/$name/${kind}_$sum.hex"
  [ -e "$out" ] && return 0
  {
    echo "# Found by a campaign on $(date -u +%Y-%m-%d) (seed $seed): $what"
    od -An -tx1 -v "$input" | tr -d ' \n' | fold -w 100
    echo
  } > "$out"
  echo "  kept: $out ($what)"
}

campaign_target() {
  local target=$1 name=${1%_fuzz}
  local binary=$root/build-fuzz/tests/fuzz/$target work=$root/build-fuzz/campaign/$name
  local seed=$(( $(od -An -tu4 -N4 /dev/urandom) % 2000000000 + 1 ))
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/*
  kept_inputs "$name" "$work/corpus"
  local dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")

  echo "--- $name: $minutes min from seed $seed, $(find "$work/corpus" -type f | wc -l) inputs in its corpus"
  # fork mode goes on after a finding; an input over 1 s is one
  (cd "$work" && "$binary" -seed="$seed" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((minutes * 60)) -max_len=4096 -timeout=1 -artifact_prefix="$work/artifacts/" \
    "${dict[@]}" "$work/corpus") > "$work/log.txt" 2>&1 || true

  # the last progress line of the fork server: "#N: cov: C ft: F corp: ... exec/s: R ..."
  local last inputs edges rate
  last=$(grep -E '^#[0-9]+: cov: ' "$work/log.txt" | tail -n 1 || true)
  inputs=$(sed -E 's/^#([0-9]+):.*/\1/' <<< "$last")
  edges=$(grep -o 'cov: [0-9]*' <<< "$last" | grep -o '[0-9]*' || true)
  rate=$(grep -oE 'exec/s:? [0-9]*' <<< "$last" | grep -oE '[0-9]+' || true)

  if [ -z "$last" ]; then
    echo "FAIL: $name did not run; its log is $work/log.txt"
    tail -n 5 "$work/log.txt"
    return 1
  fi

  local findings=0 held=0 input alone what
  for input in "$work"/artifacts/*; do
    [ -e "$input" ] || continue
    findings=$((findings + 1))
    alone=$(time_alone "$binary" "$input" 60)
    case "$alone" in
      fault) what="fails run alone ($(basename "$input" | sed -E 's/-.*//'))" ;;
      hang) what="runs over 60 s alone" ;;
      *) if ! above "$alone" 1; then continue; fi; what="takes ${alone} s of CPU alone" ;;
    esac
    held=$((held + 1))
    keep_finding "$name" "$input" "$what" "$seed"
  done
  echo "$(date -u +%FT%TZ) seed=$seed minutes=$minutes inputs=${inputs:-0} rate=${rate:-?} edges=${edges:-?} findings=$held" \
    >> "$work/runs.log"
  echo "$name: ${inputs:-?} inputs, ${rate:-?} a second, ${edges:-?} edges; $findings findings, $held hold alone"
  local total
  total=$(grep -o 'inputs=[0-9]*' "$work/runs.log" | cut -d= -f2 | awk '{ sum += $1 } END { print sum + 0 }')
  echo "$name: $total inputs over $(wc -l < "$work/runs.log") campaigns ($work/runs.log)"
  [ $held -eq 0 ]
}

failures=0
for target in "${targets[@]}"; do
  if [ $campaign -eq 1 ]; then
    campaign_target "$target" || failures=$((failures + 1))
  else
    check_target "$target" || failures=$((failures + 1))
  fi
done
if [ $failures -ne 0 ]; then
  echo "fuzz: $failures of ${#targets[@]} targets found a fault"
  exit 1
fi
echo "fuzz: all targets ran clean"
