#!/usr/bin/env bash
# The Windows demo kit as far as Wine goes: the zip unpacks into one folder,
# and its program starts; with Microsoft's loader (Wine has no WebView2
# runtime) it shows the runtime dialog and ends with 101; with the scripted
# engine's loader in its place, it starts at its own origin and serves the
# Self-check page (demo_kit_test.exe).
#
#     demo-kit-test.sh KIT.zip WINE-RUN RUNTIME-DIALOG-TEST.exe DEMO-KIT-TEST.exe SCRIPTED-ENGINE-LOADER.dll
set -uo pipefail
kit="$1"
wine_run="$2"
dialog_test="$3"
kit_test="$4"
stand_in_loader="$5"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "demo-kit-test: $*" >&2; exit 1; }

(cd "$work" && cmake -E tar xf "$kit") || fail "the kit does not unpack"
folder="$work/Quillet Dev Demo"
for file in "Quillet Dev Demo.exe" WebView2Loader.dll WebView2-LICENSE.txt README.txt; do
    [ -f "$folder/$file" ] || fail "the kit has no $file"
done
[ "$(ls -A "$work")" = "Quillet Dev Demo" ] || fail "the kit unpacks more than its folder: $(ls -A "$work")"
echo "unpacked: $(ls "$folder" | wc -l) files in one folder"

"$here/with-window-manager.sh" "$wine_run" "$dialog_test" "$folder/Quillet Dev Demo.exe" --gtest_brief=1 \
    || fail "the kit's program did not show the runtime dialog as expected"
echo "with Microsoft's loader: the runtime dialog, exit 101"

cp "$stand_in_loader" "$folder/WebView2Loader.dll"
"$here/with-window-manager.sh" "$wine_run" "$kit_test" "$folder/Quillet Dev Demo.exe" --gtest_brief=1 \
    || fail "the kit's program over the scripted engine did not serve the Self-check page"
echo "over the scripted engine: starts at http://casement.localhost/, serves the Self-check page"
