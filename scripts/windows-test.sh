#!/usr/bin/env bash
# The Windows edition's part of the README's test command: builds
# "Quillet Dev.exe" and the Windows tests with mingw-w64 (preset `windows`)
# and runs them, the Windows programs under Wine with one wineserver kept
# running for all of them. Needs an X server for the window tests (DISPLAY).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/windows-brotli.sh

cmake --preset windows >/dev/null
cmake --build --preset windows

export WINEPREFIX="$PWD/build/windows/wine-prefix"
export WINESERVER=/usr/lib/wine/wineserver
# Makes the prefix once, then keeps one server until the tests are done
# (after the one that made the prefix has gone).
build/windows/wine-run.sh cmd /c exit 0
"$WINESERVER" -w
"$WINESERVER" -p
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
# Wine's own background programs (services, devices) start with the first
# program and outlive it: start them here, away from the tests' output pipes,
# which CTest waits on.
build/windows/wine-run.sh cmd /c exit 0 </dev/null >/dev/null 2>&1
ctest --preset windows
