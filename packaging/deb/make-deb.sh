#!/usr/bin/env bash
# Builds the Debian package of the Linux edition from a release build of the
# program: make-deb.sh PROGRAM VERSION OUTPUT_FOLDER. Prints the package's path.
# The packaged binary carries the "DEB_" package-kind marker, so the installed
# program tells pages it came from a .deb; the build folder's keeps "NSIS".
set -euo pipefail
program="$1"
version="$2"
output="$(mkdir -p "$3" && cd "$3" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
source_root="$(cd "$here/../.." && pwd)"
app_id=com.norvane.quillet.desktop.dev

work="$output/deb-work"
root="$work/root"
rm -rf "$work"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/applications" "$root/usr/share/metainfo" \
    "$root/usr/share/doc/quillet-dev" "$root/usr/share/man/man1"

install -m 0755 "$program" "$root/usr/bin/quillet-dev"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/quillet-dev"
python3 "$here/../set-package-kind.py" "$root/usr/bin/quillet-dev" DEB_

install -m 0644 "$here/$app_id.desktop" "$root/usr/share/applications/$app_id.desktop"
sed "s/@VERSION@/$version/g" "$here/$app_id.metainfo.xml" >"$root/usr/share/metainfo/$app_id.metainfo.xml"
python3 "$here/extract-icons.py" "$source_root/icons" "$root/usr/share/icons/hicolor" "$app_id"
install -m 0644 "$here/copyright" "$root/usr/share/doc/quillet-dev/copyright"
sed "s/@VERSION@/$version/g" "$here/changelog" | gzip -9n >"$root/usr/share/doc/quillet-dev/changelog.gz"
sed "s/@VERSION@/$version/g" "$here/quillet-dev.1" | gzip -9n >"$root/usr/share/man/man1/quillet-dev.1.gz"
find "$root" -type d -exec chmod 0755 {} +
find "$root/usr/share" -type f -exec chmod 0644 {} +

# The run-time dependencies, from the libraries the binary links.
mkdir -p "$work/shlibdeps/debian"
printf 'Source: quillet-dev\n\nPackage: quillet-dev\nArchitecture: amd64\n' >"$work/shlibdeps/debian/control"
depends="$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$root/usr/bin/quillet-dev" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" "$here/control.in" \
    >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

package="$output/quillet-dev_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
rm -rf "$work"
echo "$package"
