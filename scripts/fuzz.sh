#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target on its seed corpus
# (fuzz/corpus/<name>/ for fuzz/<name>_fuzzer.cpp) for a bounded time each, one after the other.
# Inputs the engine finds go to a scratch folder, never into the tree; a
# crash leaves its input under build/fuzz/findings/<target>/ and fails.
#
#   bash scripts/fuzz.sh [seconds per target, default 5] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*_fuzzer.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "${targets[@]}"; do
    findings="build/fuzz/findings/$target"
    mkdir -p "$scratch/$target" "$findings"
    # -timeout: one input may take at most this long (a hang is a finding);
    # -rss_limit_mb: no input may make the reader grow without bound.
    if ! ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=4096 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$scratch/$target" "fuzz/corpus/${target%_fuzzer}" >"$scratch/$target.log" 2>&1; then
        tail -n 60 "$scratch/$target.log"
        echo "$target: FAILED (input under $findings/)"
        status=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log")
    echo "$target: ${runs:-?} runs in ${seconds}s, no crash"
done
exit $status
