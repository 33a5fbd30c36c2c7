#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks the layout, and runs the installed Korvale headless
# on the demonstration start-up (ping 127.0.0.1, then one action writing a note) in a fresh
# KORVALE_PREFIX: the action must run and the hover button must register from the program folder.
# Usage: test_Install.sh <cmake> <build folder> <source folder> <program folder> <bin folder>
set -euo pipefail
cmake="$1" build="$2" source="$3" program_dir="$4" bin_dir="$5"
export LC_ALL=C

work="$(mktemp -d "${TMPDIR:-/tmp}/korvale-install-XXXXXX")"
manifest="$build/install_manifest.txt"
# A real installation's manifest stays what it was: uninstalling reads it.
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest.saved"
restore() {
    if [ -f "$work/manifest.saved" ]; then cp -p "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap restore EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dest="$work/install"
folder="$dest/$program_dir"
"$cmake" --install "$build" --prefix "$dest" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }

# One program folder and a link on the PATH; no tests, benchmarks or build tools.
expected="$(printf '%s\n' "$bin_dir/Korvale" "$program_dir"/{Find.avi,Korvale,UPDATES.RTF,bkKorvaleTester,korvale.chm,korvale_quickbrowser,korvale_sound.so} \
    "$program_dir"/libbkHoverBtn.so{,.1,.1.0.0} "$program_dir"/libbkKorvaleTester{Sql,Ui,Wave}.so \
    "$program_dir"/libkorvale_hosting.so{,.1,.1.0.0} | sort)"
actual="$(cd "$dest" && find . ! -type d | sed 's|^\./||' | sort)"
[ "$actual" = "$expected" ] || fail "installed files differ:$(diff <(echo "$expected") <(echo "$actual") || true)"
[ "$(readlink -f "$dest/$bin_dir/Korvale")" = "$(readlink -f "$folder/Korvale")" ] || fail "$bin_dir/Korvale is no link to the program"

# Every binary finds its libraries beside itself, never in the build tree.
for file in "$folder"/*; do
    [ -L "$file" ] || [ "$(head -c 4 "$file" | tail -c 3)" != ELF ] && continue
    runpath="$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
    [ "$runpath" = '$ORIGIN' ] || fail "$file has run path '$runpath'"
done

# A recording opener stands in for the desktop's viewer of the update document shown at first start.
mkdir "$work/opener"
printf '#!/bin/sh\necho "$1" >> "%s"\n' "$work/opened" > "$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
prefix="$work/prefix"
PATH="$work/opener:$PATH" KORVALE_BIN_DIR="$dest/$bin_dir" KORVALE_DEMO_PREFIX="$prefix" \
    "$source/scripts/demo.sh" --headless || fail "the configured start-up did not run its action"

real="$(readlink -f "$folder")"
grep -Fq "@=\"$real/libbkHoverBtn.so" "$prefix/registry/HKEY_CLASSES_ROOT.reg" \
    || fail "the hover button was not registered from $real"
grep -Fxq "$real/UPDATES.RTF" "$work/opened" || fail "the installed UPDATES.RTF was not shown"
echo "installed to $dest; the start-up ran from $real"
