#!/usr/bin/env bash
# Checks the Debian package on this machine (as root): lintian finds no error
# or warning; dpkg -i installs it; the installed program carries the "DEB_"
# package-kind marker and starts under the X server of DISPLAY, its window's
# WM_CLASS being the application id that names the desktop entry; dpkg -r
# leaves none of its files behind.
set -euo pipefail
deb="$1"
fail() { echo "check-deb: $*" >&2; exit 1; }

echo "lintian:"
tags="$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
[ -z "$tags" ] || fail "lintian reports: $tags"
echo "  no errors or warnings"

dpkg -i "$deb" >/dev/null
files="$(dpkg -L quillet-dev | while read -r path; do [ -f "$path" ] && echo "$path"; done)"
[ "$(grep -c __CASEMENT_BUNDLE_TYPE_DEB_ /usr/bin/quillet-dev)" = 1 ] || fail "the installed program does not carry the DEB_ marker"
! grep -q __CASEMENT_BUNDLE_TYPE_NSIS /usr/bin/quillet-dev || fail "the installed program still carries the NSIS marker"

# A profile of its own, so the start leaves nothing in the real home.
profile="$(mktemp -d)"
HOME="$profile" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" XDG_CONFIG_HOME="$profile/config" \
    /usr/bin/quillet-dev >"$profile/output.txt" 2>&1 &
program=$!
sleep 5
kill -0 "$program" 2>/dev/null || { cat "$profile/output.txt"; fail "the installed program did not stay up"; }
# One identity for the dock: the window's WM_CLASS (instance and class) is
# the application id, which names the desktop entry and is its
# StartupWMClass.
entry="$(dpkg -L quillet-dev | grep '^/usr/share/applications/.*\.desktop$')"
app_id="$(basename "$entry" .desktop)"
[ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = "$app_id" ] || fail "$entry has no StartupWMClass=$app_id"
window="$(xwininfo -root -tree | awk '/"Quillet Dev"/ { print $1; exit }')"
wm_class="$([ -z "$window" ] || xprop -id "$window" WM_CLASS)"
kill "$program"
wait "$program" 2>/dev/null || true
rm -rf "$profile"
[ -n "$window" ] || fail "the installed program showed no window titled Quillet Dev"
[ "$wm_class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || fail "the window's $wm_class is not the application id $app_id"
echo "installed program: starts, marker DEB_, WM_CLASS $app_id as its desktop entry"

dpkg -r quillet-dev >/dev/null
left="$(echo "$files" | while read -r path; do [ -e "$path" ] && echo "$path"; done || true)"
[ -z "$left" ] || fail "dpkg -r left: $left"
echo "dpkg -r: $(echo "$files" | wc -l) files installed, none left"
