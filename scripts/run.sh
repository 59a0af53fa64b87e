#!/usr/bin/env bash
# Builds Quillet Dev (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run-only
cmake --preset release >/dev/null
cmake --build --preset release --target quillet-dev
exec ./build/release/src/quillet-dev
