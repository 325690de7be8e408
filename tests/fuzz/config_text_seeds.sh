#!/usr/bin/env bash
# Seed corpus of the config compiler: the demo's own config source and a few lines of every kind,
# with quoted names and escapes.
# Usage: config_text_seeds.sh <release-dir> <out-dir>   (the release folder is not needed)
set -euo pipefail
out=$2
mkdir -p "$out"
cp "$(dirname "$0")/../../data/config.txt" "$out/config.txt"
printf 'int "Blur Passes" 4  # quoted\nfloat Tiny 1e-40\nevent "a\\nb" -5 2147483647\n' > "$out/quoted.txt"
printf 'string "\\x01#" "tab\\there \\"q\\" \\\\"\nfloat Neg -0\nint A -2147483648\n' > "$out/escapes.txt"
