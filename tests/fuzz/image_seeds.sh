#!/usr/bin/env bash
# Seed corpus of the image fuzz target: the release's smallest PNG and JPEG whole, the first
# kilobytes of larger ones and of its TGA, copies whose header states a size no texture can hold,
# and small TGAs of each image type written byte by byte here, so no binary seed is kept in the
# repository.
# Usage: image_seeds.sh <release-dir> <out-dir>
set -euo pipefail
release=$1
out=$2
images="$release/data/images"
[ -d "$images" ] || { echo "image_seeds: no $images (build the release folder first)" >&2; exit 1; }
mkdir -p "$out"

# whole files below the fuzzer's input length, and the heads of the rest
for name in square.png hexa2.png rayo.jpg round.png; do
  [ -f "$images/$name" ] && cp "$images/$name" "$out/$name"
done
for name in clouds.jpg ball_e.png tetra.tga; do
  [ -f "$images/$name" ] && head -c 3000 "$images/$name" > "$out/head_$name"
done

# replaces bytes at offset $3 of a copy of $1 named $2 by the bytes $4
patched() {
  [ -f "$1" ] || return 0
  cp "$1" "$out/$2"
  printf "$4" | dd of="$out/$2" bs=1 seek="$3" conv=notrunc status=none
}
# a PNG stating 65536 x 21846 (x 3 bytes wraps in 32 bits) and one stating 65535 x 65535
patched "$images/square.png" png_65536x21846.png 16 '\x00\x01\x00\x00\x00\x00\x55\x56'
patched "$images/square.png" png_65535x65535.png 16 '\x00\x00\xff\xff\x00\x00\xff\xff'
# a TGA stating 65535 x 65535
patched "$out/head_tetra.tga" tga_65535x65535.tga 12 '\xff\xff\xff\xff'

# 4 x 2 TGAs: true colour (type 2, 24 and 32 bits), grey (3), colour-mapped (1) and run-length
# true colour (10), grey (11) and colour-mapped (9)
header() {  # id length 0, map type, image type, map start 0, map length, map entry bits, origin 0,0
  printf "\\x00\\x$1\\x$2\\x00\\x00\\x$3\\x00\\x$4\\x00\\x00\\x00\\x00\\x04\\x00\\x02\\x00\\x$5\\x$6"
}
{ header 00 02 00 00 18 00; printf '\x10\x20\x30%.0s' 1 2 3 4 5 6 7 8; } > "$out/rgb24.tga"
{ header 00 02 00 00 20 28; printf '\x10\x20\x30\xff%.0s' 1 2 3 4 5 6 7 8; } > "$out/rgba32.tga"
{ header 00 03 00 00 08 00; printf '\x00\x20\x40\x60\x80\xa0\xc0\xe0'; } > "$out/grey8.tga"
{ header 01 01 02 18 08 00; printf '\x00\x00\xff\xff\xff\xff'; printf '\x00\x01\x00\x01\x01\x00\x01\x00'; } > "$out/mapped.tga"
{ header 00 0a 00 00 18 00; printf '\x83\x10\x20\x30\x03\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c'; } > "$out/rle24.tga"
{ header 00 0b 00 00 08 00; printf '\x87\x7f'; } > "$out/rle_grey.tga"
{ header 01 09 02 18 08 00; printf '\x00\x00\xff\xff\xff\xff'; printf '\x87\x01'; } > "$out/rle_mapped.tga"
echo "image_seeds: $(ls "$out" | wc -l) seeds in $out"
