#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it with the house
# .clang-format; skips (77) outside a git checkout or without clang-format.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files follow the house format"
