#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Quillet Dev,
# and the TypeScript compiler that checks the page API's declarations (npm,
# pinned by tools/typecheck/package-lock.json). Only what is missing is
# installed; nothing is downloaded at build time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtk-3-dev libwebkit2gtk-4.1-dev
    nlohmann-json3-dev libbrotli-dev libpng-dev zlib1g-dev nodejs
    libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libxtst-dev xvfb xauth x11-utils openbox dbus-daemon
    g++-mingw-w64-x86-64-posix
    fonts-dejavu-core clang-format
    clang-16 libclang-rt-16-dev
    wine64 python3-pefile googletest dpkg-dev
    nsis lintian appstream desktop-file-utils
)
run_only=false
if [ "${1:-}" = "--run-only" ]; then
    run_only=true
    packages=(build-essential cmake ninja-build pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libpng-dev zlib1g-dev
        python3) # python3 serves the demo front end (run.sh --demo)
elif ! command -v npm >/dev/null 2>&1; then
    # Debian's Node.js comes without npm; a Node.js that brings its own
    # conflicts with Debian's npm package.
    packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The TypeScript compiler, into tools/typecheck/node_modules (ignored by git),
# again whenever the lock file is newer than the installed folder.
typecheck="$root/tools/typecheck"
if [ "$run_only" = false ] && { [ ! -x "$typecheck/node_modules/.bin/tsc" ] || [ "$typecheck/package-lock.json" -nt "$typecheck/node_modules" ]; }; then
    npm ci --prefix "$typecheck" --no-audit --no-fund
fi

if [ "$run_only" = false ]; then
    bash "$(dirname "$0")/windows-brotli.sh"
fi
