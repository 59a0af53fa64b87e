#!/usr/bin/env bash
# Builds both packages into build/packages/: the Debian package of the Linux
# edition (from the run preset's release build) and the per-user Windows
# installer (from the windows preset's build), and beside them the Windows
# demo kit for trying the edition on a real Windows machine (a zip of the
# demo program, its front end compiled in). With --check, also checks them:
# lintian, then an install, a start and a removal of each (dpkg on this
# machine; the installer under Wine), and the kit as far as Wine goes (the
# windows_demo_kit test). Needs an X server for --check (DISPLAY).
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = "--check" ] && check=true
bash scripts/install-deps.sh

version="$(sed -n 's/^project(QuilletDev VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
output="$PWD/build/packages"
mkdir -p "$output"

echo "== Debian package"
cmake --preset run >/dev/null
cmake --build --preset run
deb="$(bash packaging/deb/make-deb.sh build/run/src/quillet-dev "$version" "$output")"
echo "$deb ($(stat -c %s "$deb") bytes)"

echo "== Windows installer"
bash scripts/windows-brotli.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target quillet-dev
installer="$output/quillet-dev_${version}_x64-setup.exe"
makensis -V2 -DVERSION="$version" -DVERSION_QUAD="$version.0" -DSOURCE_FOLDER="$PWD/build/windows" \
    -DICON="$PWD/icons/icon.ico" -DOUTPUT="$installer" packaging/nsis/installer.nsi
echo "$installer ($(stat -c %s "$installer") bytes)"

echo "== Windows demo kit"
cmake --build --preset windows --target demo_kit
kit="$output/quillet-dev-demo_${version}_x64.zip"
cp build/windows/packages/"$(basename "$kit")" "$kit"
echo "$kit ($(stat -c %s "$kit") bytes)"

if [ "$check" = true ]; then
    bash packaging/deb/check-deb.sh "$deb"
    bash packaging/nsis/check-installer.sh "$installer"
    cmake --build --preset windows --target demo_kit_test windows_runtime_dialog_test >/dev/null
    WINEPREFIX="$PWD/build/windows/wine-prefix" WINESERVER=/usr/lib/wine/wineserver \
        ctest --preset windows -R '^windows_demo_kit$' --output-on-failure
fi
