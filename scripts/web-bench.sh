#!/usr/bin/env bash
# The web build's frame rate beside the desktop's, on this machine, in one run: render-frames
# --bench at display row 0 without anti-aliasing (each scene's median frame time on Mesa's
# llvmpipe, frames as fast as they come), then the page in headless chromium at the same row
# (tests/web/web_bench.mjs: each scene played a few seconds from its middle on WebGL 2 over
# SwiftShader, frames drawn a second), and the page's start-up and download. The machine is
# shared and noisy: compare the two columns of one run, not runs with each other.
# Screenshots of the launch page and of the playing page go to build/web-bench/.
#
#   bash scripts/web-bench.sh        (after scripts/web.sh --build-only and the desktop build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/web-bench
mkdir -p "$out"
render_frames=build/tools/render_frames/render-frames
for f in "$render_frames" build/web/morvane.wasm; do
  [ -e "$f" ] || { echo "web-bench: $f is missing: build the desktop and run scripts/web.sh --build-only" >&2; exit 1; }
done

bash scripts/with-display.sh "$render_frames" --bench --mode 0 --fsaa 3 --fps 60 --pass-frames 0 > "$out/desktop.txt" 2>&1
node tests/web/web_bench.mjs --source . --web build/web --seconds 3 --shots "$out" > "$out/web.txt"

cat "$out/web.txt" | head -1
echo "scene     desktop frames/s (1000 / median ms)   web frames/s   web / desktop"
awk 'FNR == NR && $2 ~ /^[0-9]+-[0-9]+$/ { desk[$1 == "creditos" ? "credits" : $1] = 1000 / $4; next }
     FNR != NR && $1 == "web:" && $4 == "frames/s" {
       printf "%-9s %14.1f %30.1f %15.2f\n", $2, desk[$2], $3, desk[$2] ? $3 / desk[$2] : 0 }' \
  "$out/desktop.txt" "$out/web.txt"
echo "web-bench: the reports are in $out/ (desktop.txt, web.txt), the screenshots web-page.png and web-playing.png"
