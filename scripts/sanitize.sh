#!/usr/bin/env bash
# Builds Korvale with the address and undefined-behaviour sanitizers into build-sanitize/ and runs the
# tests there: a memory error, a leak or undefined behaviour fails the test that meets it.
# Usage: scripts/sanitize.sh [--fast]
#   --fast  builds and runs only the platform, foundation, agent and fuzz-corpus tests
# KORVALE_JOBS sets how many compilers and tests run at once (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitize"
jobs="${KORVALE_JOBS:-$(nproc)}"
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
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DKORVALE_SANITIZE=ON -DKORVALE_BUILD_BENCH=OFF -DKORVALE_WERROR=OFF \
    "${launcher[@]}" >/dev/null

# Leaks are reported at exit; undefined behaviour stops the program (built without recovery) with a
# stack trace. The leaks of system libraries that are not Korvale's are listed in sanitize-leaks.supp.
# The leak checker of this GCC misreads the dynamic thread-local blocks of libraries loaded at run time
# under this glibc and crashes at exit ("Tracer caught signal 11"); without following __tls_get_addr
# it scans no such block, which can only add reports, never hide one.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The debug trace's memory columns are ten digits wide; the address sanitizer reserves terabytes of
# address space, which they cannot show, so the test of those columns is left out.
skip='^modDebugTest\.levelTenAddsTheMemoryColumns$'

if [ ${#areas[@]} -eq 0 ]; then
    cmake --build "$build" --parallel "$jobs"
    cd "$build"
    exec ctest --output-on-failure --parallel "$jobs" --timeout 600 --exclude-regex "$skip"
fi
targets=()
for area in "${areas[@]}"; do
    targets+=("tests-$area")
done
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
cd "$build"
labels="$(IFS='|'; echo "${areas[*]}")"
exec ctest --output-on-failure --parallel "$jobs" --timeout 600 --label-regex "^($labels)\$" \
    --exclude-regex "$skip"
