#!/usr/bin/env bash
# The demo in a web browser: installs what is missing (Debian's emscripten and chromium, the npm
# packages of web/package.json), builds the release's data with the desktop build (the generated
# images, config.dat, music.mp3), builds the engine to WebAssembly, puts the page, its .js/.wasm
# and the data into build/web/, and serves that folder on http://127.0.0.1:8000/ (Ctrl-C stops).
#
#   bash scripts/web.sh               build, then serve
#   bash scripts/web.sh --build-only  build only
#   bash scripts/web.sh --port 8080   serve on another port
#
# Any static web server can serve build/web/: it needs no particular headers (the build uses no
# threads, so no cross-origin isolation); .wasm served as application/wasm lets the browser compile
# it while it downloads, any other type only costs that.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build_only=0
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) port="$2"; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(nproc)
bash scripts/install-deps.sh

# --- what the web build needs beyond the desktop's ---
web_packages=(emscripten chromium)
missing=()
for p in "${web_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web.sh: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package.json -nt web/node_modules/.package-lock.json ]; then
  echo "web.sh: installing the npm packages of web/package.json"
  (cd web && npm install --no-audit --no-fund --loglevel=error)
fi
# Debian's emscripten runs its JS optimizer with node, which finds acorn only here
export NODE_PATH=/usr/share/nodejs

echo "=== the release's data (desktop build)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target assets music release_data

echo "=== the engine for the browser"
emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/web-build -j"$jobs" --target morvane_web

echo "=== build/web"
out=build/web
rm -rf "$out.new"
mkdir -p "$out.new/data"
cp web/index.html web/page.js web/page.css web/music_decoder.js "$out.new/"
cp web/node_modules/mpg123-decoder/dist/mpg123-decoder.min.js "$out.new/"
cp build/web-build/web/morvane.js build/web-build/web/morvane.wasm "$out.new/"
cp build/generated/dialog_picture.png "$out.new/"
cp build/release/config.dat "$out.new/"
cp -r build/release/data/images "$out.new/data/"
cp build/release/data/music.mp3 build/release/data/ico.q3d "$out.new/data/"
if [ -d build/release/data/shaders ]; then cp -r build/release/data/shaders "$out.new/data/"; fi
# the files the page fetches into the engine's file system: the release folder's, as it lists them,
# with their sizes in bytes (the page's progress bar counts over them all from the start)
(cd "$out.new" && find config.dat data -type f | LC_ALL=C sort |
  python3 -c 'import json,os,sys; files = sys.stdin.read().split()
print(json.dumps({"files": files, "bytes": {f: os.path.getsize(f) for f in files}}, indent=1))' > files.json)
rm -rf "$out"
mv "$out.new" "$out"
du -cb "$out"/{index.html,page.js,page.css,music_decoder.js,mpg123-decoder.min.js,morvane.js,morvane.wasm,dialog_picture.png,files.json} \
  | tail -1 | awk '{printf "web.sh: the page and its code: %.0f kB\n", $1 / 1000}'
du -sb "$out"/config.dat "$out"/data | awk '{s += $1} END {printf "web.sh: the demo'"'"'s data: %.1f MB\n", s / 1e6}'

if [ "$build_only" = 1 ]; then
  echo "web.sh: built $root/$out"
  exit 0
fi
echo "web.sh: serving $root/$out"
echo "web.sh: open http://127.0.0.1:$port/ in a browser (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
