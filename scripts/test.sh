#!/usr/bin/env bash
# Builds everything and runs every test: the format check, unit, page-script
# and end-to-end tests under AddressSanitizer + UBSan (warnings are errors),
# the unit tests under ThreadSanitizer, the run command's own builds (the
# product and the demo), and the Windows edition (built with mingw-w64, its
# tests run under Wine).
# Starts its own X server when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 100))"
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/tmp/casement-xvfb.log 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
fi

echo "== format"
bash scripts/check-format.sh

echo "== asan"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

echo "== tsan (unit tests: the portable core's threads)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target unit_tests
ctest --preset tsan -L unit

echo "== the run command's build, seeing only what the run-time package list brings"
# The test and benchmark libraries are installed on this machine; hiding them
# shows that the program's own build never reaches for them.
cmake --preset run -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON >/dev/null
cmake --build --preset run --target quillet-dev quillet-dev-demo

echo "== windows (mingw-w64 build of Quillet Dev.exe; tests under Wine)"
bash scripts/windows-test.sh
