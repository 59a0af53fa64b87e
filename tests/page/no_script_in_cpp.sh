#!/usr/bin/env bash
# Page JavaScript lives in page/ only: no C++ source outside page/ and tests/
# writes it in a string literal. Finds raw string literals marked as
# JavaScript and ordinary literals holding what only script text holds.
# Usage: no_script_in_cpp.sh <source root>
set -euo pipefail
cd "$1"
pattern='R"js\(|"[^"]*(=>|function \(|\(function|\bwindow\.|\bwindow\[|\bdocument\.|console\.|\.then\(|JSON\.parse\(|new Uint8Array|Object\.defineProperty|runCallback|addEventListener)[^"]*"'
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -vE '^(page|tests|bench)/')
if found=$(grep -nE "$pattern" "${files[@]}" | grep -vE '^[^:]+:[0-9]+:\s*//'); then
    echo "JavaScript written in C++ string literals (move it into a template in page/):" >&2
    echo "$found" >&2
    exit 1
fi
echo "no JavaScript in C++ string literals outside page/ (${#files[@]} files)"
