#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (with the root .clang-format) writes.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then exit 0; fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "Formatting differs; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
