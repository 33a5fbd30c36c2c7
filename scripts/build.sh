#!/usr/bin/env bash
# Configures and builds Korvale into build/ (binaries and the library in build/bin/): everything,
# or only the targets named with --target NAME. Other arguments go to the configuration.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
configure=()
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --target)
            targets+=(--target "$2")
            shift 2
            ;;
        *)
            configure+=("$1")
            shift
            ;;
    esac
done
cmake -S "$root" -B "$root/build" -G Ninja -DKORVALE_WERROR="${KORVALE_WERROR:-OFF}" "${configure[@]}" >/dev/null
cmake --build "$root/build" --parallel "${KORVALE_JOBS:-$(nproc)}" "${targets[@]}"
