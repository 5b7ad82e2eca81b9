#!/usr/bin/env bash
# Fails, naming the lines, when a C++ source is not as .clang-format formats it. `clang-format -i FILE`
# formats one.
set -eu
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find app framework tests bench -name '*.cpp' -o -name '*.h')
fi
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} C++ files as .clang-format formats them"
