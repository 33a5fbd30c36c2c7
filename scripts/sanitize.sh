#!/usr/bin/env bash
# Builds Korvale with the address and undefined-behaviour sanitizers into build-sanitize/ and runs the
# tests there: a memory error, a leak or undefined behaviour fails the test that meets it.
# Usage: scripts/sanitize.sh [--fast]
#   --fast  builds and runs only the platform, foundation, agent and fuzz-corpus tests (CI runs these)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitize"
areas=()
case "${1:-}" in
    "") ;;
    --fast) areas=(platform foundation agent fuzz) ;;
    *)
        echo "usage: scripts/sanitize.sh [--fast]" >&2
        exit 2
        ;;
esac

# Warnings are the main build's business: the instrumentation makes GCC warn of uninitialised values in
# the standard library that are not.
cmake -S "$root" -B "$build" -G Ninja -DKORVALE_SANITIZE=ON -DKORVALE_BUILD_BENCH=OFF -DKORVALE_WERROR=OFF >/dev/null

# Leaks are reported at exit; undefined behaviour stops the program (built without recovery) with a
# stack trace.
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The debug trace's memory columns are ten digits wide; the address sanitizer reserves terabytes of
# address space, which they cannot show, so the tests that read those columns are left out.
skip='^(modDebugTest\.levelTenAddsTheMemoryColumns|LogonAideTest\..*)$'

if [ ${#areas[@]} -eq 0 ]; then
    cmake --build "$build" --parallel "$(nproc)"
    cd "$build"
    exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --exclude-regex "$skip"
fi
targets=()
for area in "${areas[@]}"; do
    targets+=("tests-$area")
done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
cd "$build"
labels="$(IFS='|'; echo "${areas[*]}")"
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --label-regex "^($labels)\$" \
    --exclude-regex "$skip"
