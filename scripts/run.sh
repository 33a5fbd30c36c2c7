#!/usr/bin/env bash
# Installs what is missing, builds what Korvale runs (its programs, libraries, modules and data
# files; scripts/test.sh builds the tests and benchmarks), and starts Korvale.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target korvale_runtime
exec "$root/build/bin/Korvale" "$@"
