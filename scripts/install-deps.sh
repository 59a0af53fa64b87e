#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Quillet Dev.
# Only what is missing is installed; nothing is downloaded at build time.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtk-3-dev libwebkit2gtk-4.1-dev
    nlohmann-json3-dev libbrotli-dev libpng-dev zlib1g-dev nodejs
    libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libxtst-dev xvfb xauth openbox
    g++-mingw-w64-x86-64-posix
    fonts-dejavu-core clang-format
    wine64 python3-pefile googletest dpkg-dev
)
if [ "${1:-}" = "--run-only" ]; then
    packages=(build-essential cmake ninja-build pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libpng-dev zlib1g-dev)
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

if [ "${1:-}" != "--run-only" ]; then
    bash "$(dirname "$0")/windows-brotli.sh"
fi
