#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each one.
# Usage: scripts/fuzz.sh [seconds per target, default 180] [target, default all]
# Each target's seed corpus is tests/fuzz/corpus/<target>/; new inputs go to build-fuzz/corpus/<target>/,
# crashes to build-fuzz/artifacts/. Replay a crash with: build/bin/<target> <file>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-180}"
only="${2:-}"
build="$root/build-fuzz"

targets=()
for corpus in "$root"/tests/fuzz/corpus/*/; do
    name="$(basename "$corpus")"
    if [ -z "$only" ] || [ "$only" = "$name" ]; then
        targets+=("$name")
    fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz target called '$only' (targets are the folders in tests/fuzz/corpus/)" >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKORVALE_FUZZ=ON -DKORVALE_BUILD_TESTS=OFF \
    -DKORVALE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/artifacts"
# The targets write files on every input: a memory file system keeps fsync from setting the pace.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
status=0
for target in "${targets[@]}"; do
    echo "fuzz: $target for ${seconds}s"
    mkdir -p "$build/corpus/$target"
    if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$root/tests/fuzz/corpus/$target"; then
        echo "fuzz: $target found a problem; see $build/artifacts/" >&2
        status=1
    fi
done
exit $status
