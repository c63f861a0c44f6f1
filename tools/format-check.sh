#!/usr/bin/env bash
# Checks every tracked C++ source against .clang-format and lists the files that differ; fails if any does.
# With --fix it formats them in place instead. A stage of .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    differ+=("$f")
  fi
done
if ((${#differ[@]} > 0)); then
  printf '%s\n' "${differ[@]}"
  echo "${#differ[@]} of ${#files[@]} files differ from .clang-format (tools/format-check.sh --fix formats them)" >&2
  exit 1
fi
echo "all ${#files[@]} files match .clang-format"
