#!/usr/bin/env bash
# Seed corpus of the config.dat loader: the release's config.dat, pieces of it cut at odd places,
# and one record of each type written byte by byte (a string, a NaN float, a huge string length).
# Usage: config_dat_seeds.sh <release-dir> <out-dir>
set -euo pipefail
release=$1
out=$2
mkdir -p "$out"

if [ -f "$release/config.dat" ]; then
  cp "$release/config.dat" "$out/release.dat"
  size=$(stat -c %s "$release/config.dat")
  head -c $((size / 2)) "$release/config.dat" > "$out/half.dat"
  head -c 23 "$release/config.dat" > "$out/cut.dat"
fi
# L=10 N=5 "Title" type 0 "Morv" | L=10 N=5 "Power" type 2 NaN | L=0x7fffffff N=1 "S" type 0
printf '\x0a\x00\x00\x00\x05\x00\x00\x00Title\x00Morv' > "$out/string.dat"
printf '\x0a\x00\x00\x00\x05\x00\x00\x00Power\x02\x00\x00\xc0\x7f' > "$out/nan.dat"
printf '\xff\xff\xff\x7f\x01\x00\x00\x00S\x00abc' > "$out/huge.dat"
# an event and an integer whose names need quotes in the text form
printf '\x0f\x00\x00\x00\x06\x00\x00\x00a b#\n\x22\x03\x10\x00\x00\x00\x20\x00\x00\x00' > "$out/event.dat"
