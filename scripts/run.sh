#!/usr/bin/env bash
# Builds Quillet Dev (release, the program alone) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run-only
cmake --preset run >/dev/null
cmake --build --preset run
exec ./build/run/src/quillet-dev
