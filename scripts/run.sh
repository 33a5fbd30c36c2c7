#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvale.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ -x "$root/build/bin/Korvale" ]; then
    exec "$root/build/bin/Korvale" "$@"
fi
echo "Korvale's main window is not built yet; the foundation and the parts built so far are in build/bin/."
