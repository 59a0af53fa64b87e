#!/usr/bin/env bash
# The benchmark report: builds the shell's benchmarks and their bare twins
# (release preset), measures each figure on both, taking turns, and prints
# one table of medians, spreads and ratios against the targets.
# Usage: bash scripts/bench-report.sh [ROUNDS [FIGURE...]]   (default 3 rounds,
# every figure; FIGURE is a figure's name, e.g. round_trip_us)
# Starts its own X server when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
shift || true
bash scripts/install-deps.sh
source scripts/start-display.sh

cmake --preset release >/dev/null
cmake --build --preset release --target bench_report casement_bench
work="$(mktemp -d)"
trap 'rm -rf "$work"; stop_display' EXIT
build/release/bench/casement_bench --benchmark_filter='custom_protocol_call_to_app_version|bare_answer_to_the_same_request' \
    --benchmark_repetitions="$rounds" --benchmark_format=json >"$work/native.json"
build/release/bench/bench_report "$rounds" "$@" | tee "$work/page.jsonl"
python3 scripts/bench-table.py "$work/page.jsonl" "$work/native.json"
