#!/usr/bin/env bash
# Checks that every C++ file of the tree keeps the style of .clang-format; lists the
# files that do not and exits non-zero. With --fix, formats them in place instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
formatter="${CLANG_FORMAT:-clang-format}"
command -v "$formatter" >/dev/null || { echo "check-format: $formatter is missing (apt-get install clang-format)" >&2; exit 2; }

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
  'bench/*.cpp' 'bench/*.h' 'server/*.cpp' 'server/*.h')
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i --style=file "${files[@]}"
  exit 0
fi
# One formatter per core, each over a share of the files (a start per file costs more
# than the check itself); each names the files that differ in its report.
mapfile -t bad < <(printf '%s\0' "${files[@]}" \
  | xargs -0 -n 100 -P "$(nproc)" "$formatter" --style=file --dry-run 2>&1 \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: [a-z]*: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}" >&2
  echo "check-format: ${#bad[@]} file(s) differ from .clang-format; run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
