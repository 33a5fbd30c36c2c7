#!/usr/bin/env bash
# Starts Korvale on a small demonstration configuration in a prefix of its own: the primary
# sequence pings 127.0.0.1 and waits two seconds; its one action writes a note that it ran.
# Usage: scripts/demo.sh [--headless]   (headless: offscreen, prints the log, then ends Korvale)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${KORVALE_BIN_DIR:-$root/build/bin}"
headless=0
[ "${1:-}" = "--headless" ] && headless=1

if [ ! -x "$bin/Korvale" ]; then
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh" --target korvale_runtime
fi

export KORVALE_PREFIX="${KORVALE_DEMO_PREFIX:-$(mktemp -d "${TMPDIR:-/tmp}/korvale-demo-XXXXXX")}"
settings="$KORVALE_PREFIX/drive_c/ProgramData/Brenmark/Korvale v1"
mkdir -p "$settings"
note="$KORVALE_PREFIX/action-ran.txt"
action="$KORVALE_PREFIX/show-it-ran"
cat > "$action" <<SCRIPT
#!/bin/sh
echo "Korvale's demonstration action ran at \$(date '+%H:%M:%S')" > '$note'
SCRIPT
chmod +x "$action"
cat > "$settings/Settings.ini" <<INI
[General]
PrimaryTest0Enabled=1
PrimaryTest0Data=127.0.0.1
PrimaryTest3Enabled=1
PrimaryTest3Data=2
PrimaryActionCount=1
PrimaryAction1Name=Show that it ran
PrimaryAction1Data=$action
INI

log="$settings/Logs/$(date +%Y%m%d).log"
echo "demo: prefix $KORVALE_PREFIX"
if [ "$headless" -eq 1 ]; then
    QT_QPA_PLATFORM=offscreen "$bin/Korvale" &
    korvale=$!
    for _ in $(seq 1 200); do
        [ -f "$note" ] && break
        sleep 0.1
    done
    sleep 0.2
    kill "$korvale" 2>/dev/null || true
    wait "$korvale" 2>/dev/null || true
    echo "demo: daily log"
    cat "$log"
    if [ -f "$note" ]; then
        cat "$note"
    else
        echo "demo: the action did not run" >&2
        exit 1
    fi
else
    # The note appears once the tests have passed and the action ran; Korvale then sits in the
    # notification area (or the task bar) until it is closed.
    ( for _ in $(seq 1 300); do [ -f "$note" ] && { cat "$note"; exit 0; }; sleep 0.2; done ) &
    exec "$bin/Korvale"
fi
