#!/usr/bin/env bash
# Checks the Windows installer under Wine, in the windows preset's prefix: a
# silent install puts the program, its loader, the licence, the uninstaller,
# the Start-menu shortcut (with the program's application id) and the
# uninstall entry in place; the installed
# program starts (and, with no WebView2 runtime in Wine, shows the runtime
# dialog and ends with 101, which the dialog test checks); the silent
# uninstall removes all of it. Needs DISPLAY and the windows preset's build.
set -euo pipefail
installer="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/windows"
wine="$build/wine-run.sh"
fail() { echo "check-installer: $*" >&2; exit 1; }
# A path on Wine's C: drive, as this machine sees it.
unix_path() {
    local path="${1#[Cc]:\\}"
    echo "$WINEPREFIX/drive_c/${path//\\//}"
}

cmake --build --preset windows --target windows_runtime_dialog_test >/dev/null
export WINEPREFIX="$build/wine-prefix"
export WINESERVER=/usr/lib/wine/wineserver
"$wine" cmd /c exit 0
local_data="$("$wine" cmd /c echo %LOCALAPPDATA% | tr -d '\r')"
programs="$("$wine" cmd /c echo %APPDATA% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs"
folder="$(unix_path "$local_data\\Programs\\Quillet Dev")"
shortcut="$(unix_path "$programs\\Quillet Dev.lnk")"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.norvane.quillet.desktop.dev'

# Wine's trace of the shell (shell links) during the install: see the
# shortcut's application id below.
install_trace="$(mktemp)"
WINEDEBUG=fixme+shell,trace+shell "$wine" "$installer" /S 2>"$install_trace"
"$WINESERVER" -w
for file in "Quillet Dev.exe" WebView2Loader.dll WebView2-LICENSE.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "the install has no $file"
done
[ -f "$shortcut" ] || fail "the install made no Start-menu shortcut"
# The shortcut carries the application id the program takes for itself (a
# UTF-16 property value in the link's property store).
# Wine's shell links take property values and drop them (its
# propertystore_SetValue and _Commit are stubs that say so in its trace):
# there, and only when Wine reports its stub, the check settles for the
# installer having asked the link for its property store and set and
# committed a value in it.
app_id=com.norvane.quillet.desktop.dev
if python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' "$shortcut" "$app_id"; then
    shortcut_id="a shortcut with the application id"
elif grep -q 'propertystore_SetValue.*stub' "$install_trace"; then
    grep -qi 'IShellLinkW_fnQueryInterface.*{886d8eeb-8cf2-4446-8d02-cdba1dbdcf99}' "$install_trace" \
        && grep -q 'propertystore_Commit' "$install_trace" \
        || fail "the installer did not set a property of the Start-menu shortcut"
    shortcut_id="a shortcut whose application id was set (Wine keeps no link properties)"
else
    fail "the Start-menu shortcut does not carry the application id $app_id"
fi
rm -f "$install_trace"
"$wine" reg query "$key" /v DisplayVersion >/dev/null 2>&1 || fail "the install made no uninstall entry"
echo "silent install: $(ls "$folder" | wc -l) files in $local_data\\Programs\\Quillet Dev, $shortcut_id, an uninstall entry"

"$root/tests/windows/with-window-manager.sh" "$wine" "$build/tests/windows/windows_runtime_dialog_test.exe" \
    "$local_data\\Programs\\Quillet Dev\\Quillet Dev.exe" --gtest_brief=1 || fail "the installed program did not start as expected"
echo "installed program: starts, shows the runtime dialog, ends with 101"

"$wine" "$local_data\\Programs\\Quillet Dev\\uninstall.exe" /S
"$WINESERVER" -w
[ ! -e "$folder" ] || fail "the uninstall left $(ls "$folder")"
[ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstall left the uninstall entry"
echo "silent uninstall: nothing left"

# The bootstrapper the installer downloads runs only when Microsoft signed
# it. Wine has no runtime, so the installer always fetches one: offered an
# unsigned program at the bootstrapper's address, it must refuse to run it,
# leave nothing of it behind, and still install.
cmake --build --preset windows --target fake_bootstrapper >/dev/null
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
version="$(sed -n 's/^project(QuilletDev VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
makensis -V1 -DVERSION="$version" -DVERSION_QUAD="$version.0" -DSOURCE_FOLDER="$build" -DICON="$root/icons/icon.ico" \
    -DOUTPUT="$scratch/offered-unsigned-setup.exe" \
    -DWEBVIEW2_BOOTSTRAPPER="file:///Z:$build/tests/windows/fake_bootstrapper.exe" "$root/packaging/nsis/installer.nsi"
temp="$("$wine" cmd /c echo %TEMP% | tr -d '\r')"
CASEMENT_FAKE_BOOTSTRAPPER_LOG="Z:${scratch//\//\\}\\ran.txt" "$wine" "$scratch/offered-unsigned-setup.exe" /S
"$WINESERVER" -w
[ ! -e "$scratch/ran.txt" ] || fail "the installer ran an unsigned bootstrapper: $(tr -d '\0' <"$scratch/ran.txt")"
[ -f "$folder/Quillet Dev.exe" ] || fail "the install with a refused bootstrapper installed nothing"
leftovers="$(cd "$(unix_path "$temp")" && ls -d QuilletDevWebView2-* MicrosoftEdgeWebview2Setup.exe 2>/dev/null || true)"
[ -z "$leftovers" ] || fail "the refused bootstrapper was left in %TEMP%: $leftovers"
"$wine" "$local_data\\Programs\\Quillet Dev\\uninstall.exe" /S
"$WINESERVER" -w
echo "unsigned bootstrapper: refused, nothing left of it, the program still installed"
