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

# One program folder and a link on the PATH, the desktop's menu entry with the program's icon, and the
# session's autostart entry; no tests, benchmarks or build tools.
expected="$(printf '%s\n' "$bin_dir/Korvale" share/applications/korvale.desktop etc/xdg/autostart/korvale.desktop \
    share/icons/hicolor/{32x32,48x48,64x64,128x128}/apps/korvale.png "$program_dir"/{Find.avi,Korvale,UPDATES.RTF,bkKorvaleTester,korvale.chm,korvale_quickbrowser,korvale_sound.so} \
    "$program_dir"/libbkHoverBtn.so{,.1,.1.0.0} "$program_dir"/libbkKorvaleTester{Sql,Ui,Wave}.so \
    "$program_dir"/libkorvale_hosting.so{,.1,.1.0.0} | sort)"
actual="$(cd "$dest" && find . ! -type d | sed 's|^\./||' | sort)"
[ "$actual" = "$expected" ] || fail "installed files differ:$(diff <(echo "$expected") <(echo "$actual") || true)"
[ "$(readlink -f "$dest/$bin_dir/Korvale")" = "$(readlink -f "$folder/Korvale")" ] || fail "$bin_dir/Korvale is no link to the program"

# Both entries are valid desktop files that start the installed program; the menu shows its icon.
for entry in share/applications/korvale.desktop etc/xdg/autostart/korvale.desktop; do
    desktop-file-validate "$dest/$entry" || fail "$entry is not a valid desktop entry"
    grep -Fxq "Exec=$dest/$bin_dir/Korvale" "$dest/$entry" || fail "$entry does not start $dest/$bin_dir/Korvale"
    grep -Fxq "Icon=korvale" "$dest/$entry" || fail "$entry names no program icon"
done
grep -Fxq "NoDisplay=true" "$dest/etc/xdg/autostart/korvale.desktop" || fail "the autostart entry shows in the menu"
[ "$(head -c 8 "$dest/share/icons/hicolor/48x48/apps/korvale.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    || fail "the 48x48 icon is no PNG file"

# A prefix with a blank in its path: Exec quotes the program, and the entry stays valid.
blank="$work/with blank"
"$cmake" --install "$build" --prefix "$blank" > "$work/install-blank.log" || { cat "$work/install-blank.log"; fail "install with a blank"; }
desktop-file-validate "$blank/share/applications/korvale.desktop" || fail "the entry of a prefix with a blank is not valid"
grep -Fxq "Exec=\"$blank/$bin_dir/Korvale\"" "$blank/share/applications/korvale.desktop" \
    || fail "the program of a prefix with a blank is not quoted"
rm -rf "$blank"

# --help prints the usage and ends at once: no window, no display needed.
help="$(env -u DISPLAY -u WAYLAND_DISPLAY KORVALE_PREFIX="$work/help-prefix" timeout 10 "$dest/$bin_dir/Korvale" --help)" \
    || fail "Korvale --help did not end by itself with success"
for text in "Usage: Korvale [/DEBUG[=level]]" "--version" "--help"; do
    grep -Fq -- "$text" <<< "$help" || fail "the usage does not mention $text"
done
[ ! -e "$work/help-prefix" ] || fail "Korvale --help made a prefix: it started instead of printing its usage"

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
