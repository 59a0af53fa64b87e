#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says.
# With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/casement-format.log; then
    grep -m 20 'error:' /tmp/casement-format.log || true
    echo "Some files are not formatted; run: bash scripts/check-format.sh --fix" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
