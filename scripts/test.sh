#!/usr/bin/env bash
# Builds everything and runs every test: the format check, a short run of
# every fuzz target, unit, page-script and end-to-end tests under
# AddressSanitizer + UBSan (warnings are errors), the unit tests under
# ThreadSanitizer, the run command's own builds (the product and the demo),
# the Windows edition (built with mingw-w64, its tests run under Wine), and
# both packages (built, installed, started and removed).
# Starts its own X server when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

source scripts/start-display.sh
trap stop_display EXIT

echo "== format"
bash scripts/check-format.sh

echo "== fuzz (every reader of page bytes, a few seconds each)"
bash scripts/fuzz.sh 5

echo "== asan"
cmake --preset asan >/dev/null
cmake --build --preset asan
# Two at a time (the unit tests' two shards side by side); the tests that
# drive a window run alone.
ctest --preset asan -j 2

echo "== tsan (unit tests: the portable core's threads)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target unit_tests
ctest --preset tsan -L unit -j 2

echo "== the run command's build, seeing only what the run-time package list brings"
# The test and benchmark libraries are installed on this machine; hiding them
# shows that the program's own build never reaches for them.
cmake --preset run -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON >/dev/null
cmake --build --preset run --target quillet-dev quillet-dev-demo

echo "== windows (mingw-w64 build of Quillet Dev.exe; tests under Wine)"
bash scripts/windows-test.sh

echo "== packages (the Debian package and the Windows installer, built, installed and removed)"
bash scripts/package.sh --check
