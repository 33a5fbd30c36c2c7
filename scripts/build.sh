#!/usr/bin/env bash
# Configures and builds Korvale into build/ (binaries and the library in build/bin/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DKORVALE_WERROR="${KORVALE_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$root/build" --parallel "${KORVALE_JOBS:-$(nproc)}"
