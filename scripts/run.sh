#!/usr/bin/env bash
# Builds Quillet Dev (release, the program alone) and starts it.
#
#   bash scripts/run.sh          the product, bound to the development deployment
#   bash scripts/run.sh --demo   the demo build, bound to a loopback server that
#                                this script starts for the demo front end (demo/)
set -euo pipefail
cd "$(dirname "$0")/.."
demo=false
case "${1:-}" in
"") ;;
--demo) demo=true ;;
*)
    echo "usage: bash scripts/run.sh [--demo]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh --run-only
cmake --preset run >/dev/null
if [ "$demo" = false ]; then
    cmake --build --preset run
    exec ./build/run/src/quillet-dev
fi

cmake --build --preset run --target quillet-dev-demo
# The port is a build setting of the demo program; serve where it looks.
port="$(sed -n 's/^QUILLET_DEMO_PORT:STRING=//p' build/run/CMakeCache.txt)"
# The server answers a token of this run, so that another process already
# holding the port is not taken for it.
token="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
python3 scripts/demo_server.py "$port" demo "$token" >build/run/demo-server.log 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
answered=false
for _ in $(seq 1 50); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "the demo server could not start on 127.0.0.1:$port (see build/run/demo-server.log)" >&2
        exit 1
    fi
    answer="$(timeout 1 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" && printf "GET /.casement-demo-token HTTP/1.0\r\n\r\n" >&3 && cat <&3' "$port" 2>/dev/null || true)"
    if [[ "$answer" == *"$token"* ]]; then
        answered=true
        break
    fi
    sleep 0.1
done
if [ "$answered" = false ]; then
    echo "the demo server did not answer on 127.0.0.1:$port; another process may hold the port (see build/run/demo-server.log)" >&2
    exit 1
fi
echo "demo front end served from demo/ at http://127.0.0.1:$port"
status=0
./build/run/src/quillet-dev-demo || status=$?
exit "$status"
