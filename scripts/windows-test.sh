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
# Makes the prefix once, then keeps its server until the tests are done.
build/windows/wine-run.sh cmd /c exit 0
"$WINESERVER" -p
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
ctest --preset windows
