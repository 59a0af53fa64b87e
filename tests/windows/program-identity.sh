#!/usr/bin/env bash
# The program takes its application id as its taskbar identity (the process's
# explicit application user model id) before it creates its first window.
# Wine groups no taskbar buttons and keeps no such id (its shcore functions
# are stubs), so the check reads Wine's trace of the call instead: the id
# given, and the call before the program creates its first window (of a
# Casement… class: the dispatcher's message window, then the main window).
#
#     program-identity.sh WINE-RUN PROGRAM-OVER-THE-SCRIPTED-ENGINE
set -uo pipefail
wine_run="$1"
program="$2"
app_id=com.norvane.quillet.desktop.dev
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo '[{"close": true}]' >"$work/scenario.json"
CASEMENT_SCRIPTED_ENGINE_SCENARIO="Z:${work//\//\\}\\scenario.json" CASEMENT_SCRIPTED_ENGINE_LOG="Z:${work//\//\\}\\engine.log" \
    WINEDEBUG=+shcore,trace+win "$wine_run" "$program" 2>"$work/trace.txt"
status=$?
[ "$status" = 0 ] || { echo "the program ended with $status"; exit 1; }
identity="$(grep -n "SetCurrentProcessExplicitAppUserModelID L\"$app_id\"" "$work/trace.txt" | head -1 | cut -d: -f1)"
# Wine traces a creation as: WIN_CreateWindowEx L"<title>" L"<class>" ...
window="$(grep -n 'WIN_CreateWindowEx L"[^"]*" L"Casement' "$work/trace.txt" | head -1 | cut -d: -f1)"
[ -n "$window" ] || { echo "the program created no window of its own"; exit 1; }
[ -n "$identity" ] || { echo "the program did not take $app_id as its application user model id"; grep -i appusermodel "$work/trace.txt"; exit 1; }
[ "$identity" -lt "$window" ] || { echo "the program took its application user model id only after creating its window"; exit 1; }
echo "application user model id $app_id, set before the first window"
