# Sourced: starts an X server (Xvfb) for the caller when no display is set,
# and defines stop_display to end it (a no-op when the display was given).
display_pid=""
if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 100))"
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/tmp/casement-xvfb.log 2>&1 &
    display_pid=$!
    export DISPLAY="$display"
    for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
fi
stop_display() {
    if [ -n "$display_pid" ]; then
        kill "$display_pid" 2>/dev/null || true
    fi
}
