# shellcheck shell=bash disable=SC2034,SC2154  # bench_options comes from the benchmark, the tools go to it
# The capture benchmarks' common start, sourced by capture_bench.sh and segments_bench.sh: where the
# project and its build are, the tools in that build, and the benchmark's own options read off its
# command line.
#
# The benchmark sets each option's default in a variable, lists its options as OPTION:variable in
# bench_options, then calls bench_args with its arguments: the first one is the build folder (the
# project's build when there is none), the rest are OPTION VALUE pairs. An option not in the list
# ends the benchmark with exit code 2 before any work.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

bench_args() {
  build=${1:-$root/build}
  [ $# -gt 0 ] && shift
  local name option pair
  name=$(basename "$0" .sh)
  while [ $# -gt 0 ]; do
    option=""
    for pair in "${bench_options[@]}"; do
      if [ "$1" = "${pair%%:*}" ]; then option=${pair#*:}; fi
    done
    if [ -z "$option" ]; then
      echo "$name: unknown option $1" >&2
      exit 2
    fi
    printf -v "$option" '%s' "$2"
    shift 2
  done
  render_frames=$build/tools/render_frames/render-frames
  capture=$build/tools/capture/capture
  compare=$build/tests/mp4_compare  # built with the tests
}
