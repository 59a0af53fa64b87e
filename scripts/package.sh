#!/usr/bin/env bash
# Builds both packages into build/packages/: the Debian package of the Linux
# edition (from the run preset's release build) and the per-user Windows
# installer (from the windows preset's build). With --check, also checks
# them: lintian, then an install, a start and a removal of each (dpkg on this
# machine; the installer under Wine). Needs an X server for --check (DISPLAY).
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

if [ "$check" = true ]; then
    bash packaging/deb/check-deb.sh "$deb"
    bash packaging/nsis/check-installer.sh "$installer"
fi
