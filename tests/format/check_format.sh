#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format 14 makes of it with the house
# .clang-format. The version is pinned, since another one formats some constructs differently;
# scripts/packages.txt installs it. Skips (77) only outside a git checkout.
set -euo pipefail
cd "$1"
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "$formatter is not installed (scripts/install-deps.sh installs it)"; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
"$formatter" --dry-run --Werror "${files[@]}"
echo "${#files[@]} files follow the house format"
