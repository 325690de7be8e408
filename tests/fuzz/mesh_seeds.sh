#!/usr/bin/env bash
# Seed corpus of the mesh fuzz target: the jellyfish body the build ships and a few damaged
# copies of it, made here so no binary seed is kept in the repository.
# Usage: mesh_seeds.sh <release-dir> <out-dir>
set -euo pipefail
release=$1
out=$2
mesh="$release/data/ico.q3d"
[ -f "$mesh" ] || { echo "mesh_seeds: no $mesh (build the release folder first)" >&2; exit 1; }
mkdir -p "$out"

size=$(stat -c %s "$mesh")
word() { od -An -tu4 -j "$1" -N 4 "$mesh" | tr -d ' '; }
vertices=$(word 4)
extra=$(word 8)
triangles_at=$((16 + 4 * extra + 20 * vertices))

# replaces the 32-bit word at byte offset $2 of a copy named $1 by the little-endian bytes $3
with_word() {
  cp "$mesh" "$out/$1"
  printf "$3" | dd of="$out/$1" bs=1 seek="$2" conv=notrunc status=none
}

cp "$mesh" "$out/real.q3d"
head -c 11 "$mesh" > "$out/cut_in_header.q3d"
head -c $((16 + 20 * vertices / 2)) "$mesh" > "$out/cut_in_vertices.q3d"
head -c $((size - 3)) "$mesh" > "$out/cut_in_triangles.q3d"
{ cat "$mesh"; printf 'trailing bytes'; } > "$out/trailing.q3d"
with_word word0.q3d 0 '\xff\xff\xff\xff'
with_word vertices_2e31.q3d 4 '\x01\x00\x00\x80'
with_word extra_2e30.q3d 8 '\x00\x00\x00\x40'
with_word triangles_wrap.q3d 12 '\x56\x55\x55\x55'
# the first index of the first triangle set to V
cp "$mesh" "$out/index_v.q3d"
printf "\\x$(printf %02x $((vertices & 255)))\\x$(printf %02x $((vertices >> 8 & 255)))" |
  dd of="$out/index_v.q3d" bs=1 seek="$triangles_at" conv=notrunc status=none
echo "mesh_seeds: $(ls "$out" | wc -l) seeds in $out"
