#!/usr/bin/env bash
# Builds the Brotli decoder (libbrotlidec) for the Windows edition with
# mingw-w64. Debian ships libbrotli only for the host, so the decoder is
# compiled from Debian's own `brotli` source package, fetched with apt-get
# through a private sources folder (the system's apt configuration is left
# alone). Nothing of it enters the repository.
#
#   scripts/windows-brotli.sh [PREFIX]
#
# PREFIX (default build/windows-deps/brotli) receives include/brotli/*.h and
# lib/libbrotlidec.a. A prefix that is already complete is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="$(realpath -m "${1:-build/windows-deps/brotli}")"
if [ -f "$prefix/lib/libbrotlidec.a" ] && [ -f "$prefix/include/brotli/decode.h" ]; then
    exit 0
fi

work="$(dirname "$prefix")/brotli-source"
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list.d/debian-source.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
private_apt=(
    -o Dir::Etc::SourceList=/dev/null
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o Debug::NoLocking=true
    -o APT::Sandbox::User=root
)

source_dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'brotli-*' | head -n 1)"
if [ -z "$source_dir" ]; then
    apt-get "${private_apt[@]}" -q update >/dev/null
    (cd "$work" && apt-get "${private_apt[@]}" -q source --download-only brotli >/dev/null)
    (cd "$work" && dpkg-source --no-check -x ./brotli_*.dsc >/dev/null)
    source_dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'brotli-*' | head -n 1)"
fi
[ -n "$source_dir" ] || { echo "brotli source package could not be unpacked" >&2; exit 1; }

cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
objects="$work/objects"
rm -rf "$objects"
mkdir -p "$objects"
for source in "$source_dir"/c/common/*.c "$source_dir"/c/dec/*.c; do
    name="$(basename "$(dirname "$source")")_$(basename "$source" .c).o"
    "$cc" -O2 -I"$source_dir/c/include" -c "$source" -o "$objects/$name"
done
mkdir -p "$prefix/lib" "$prefix/include/brotli"
rm -f "$prefix/lib/libbrotlidec.a"
"$ar" rcs "$prefix/lib/libbrotlidec.a" "$objects"/*.o
cp "$source_dir"/c/include/brotli/*.h "$prefix/include/brotli/"
cp "$source_dir"/LICENSE "$prefix/LICENSE"
echo "libbrotlidec for mingw-w64 built from $(basename "$source_dir") into $prefix"
