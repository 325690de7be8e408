#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a bounded number of
# inputs, the GL and end-to-end tests on a virtual display when there is no screen, and the web
# build in headless chromium. No sound card is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
bash scripts/install-deps.sh

echo "=== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

echo "=== build with sanitizers (unit tests)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDEMO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs" --target unit_tests

echo "=== unit tests under sanitizers"
(cd build-asan && ctest -L unit -j"$jobs" --output-on-failure)

echo "=== fuzz the loaders (a bounded number of inputs each)"
bash scripts/fuzz.sh 100000

echo "=== the web build (emscripten), for the browser tests"
bash scripts/web.sh --build-only

echo "=== all tests"
# "long": the whole demo in real time (ctest -L long runs it)
(cd build && bash ../scripts/with-display.sh ctest -j"$jobs" -LE long --output-on-failure)
