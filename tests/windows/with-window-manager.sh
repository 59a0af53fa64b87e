#!/usr/bin/env bash
# Runs a command with openbox managing the X display, as a desktop would:
# Wine leaves maximising and focus to the window manager and, without one,
# waits for answers that never come. Where a window manager already runs,
# openbox declines to start and the command runs under that one.
set -uo pipefail
openbox_pid=""
if command -v openbox >/dev/null && [ -n "${DISPLAY:-}" ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    openbox_pid=$!
    sleep 0.3
fi
"$@"
status=$?
if [ -n "$openbox_pid" ]; then
    kill "$openbox_pid" 2>/dev/null
    wait "$openbox_pid" 2>/dev/null
fi
exit $status
