#!/usr/bin/env bash
# The screen file type as file managers see it: GIO guesses each file's
# type from a data folder holding only the system's types and ours. A
# screen in any letter case is ours; a Windows screensaver (".scr" that
# begins with "MZ") stays an executable.
# Usage: mime_test.sh source-dir
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/data/mime/packages" "$work/home" "$work/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$source/resources/org.orvane.Orvane.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >"$work/update.log" 2>&1 || { cat "$work/update.log"; fail "update-mime-database"; }

head -c 6912 /dev/urandom | sed 's/^MZ/mz/' >"$work/files/game.scr"
cp "$work/files/game.scr" "$work/files/GAME.SCR"
head -c 6912 /dev/zero >"$work/files/black.Scr"
head -c 6144 /dev/zero >"$work/files/short.scr"
{ printf 'MZ\x90\x00'; head -c 4000 /dev/zero; } >"$work/files/saver.scr"
cp "$work/files/saver.scr" "$work/files/SAVER.SCR"

type_of() {
    XDG_DATA_DIRS="$work/data" XDG_DATA_HOME="$work/home" gio info -a standard::content-type "$1" |
        sed -n 's/^ *standard::content-type: //p'
}
expect() {  # file type
    local found
    found=$(type_of "$work/files/$1")
    [[ "$found" == "$2" ]] || fail "$1 is $found, expected $2"
    echo "ok: $1 is $2"
}
for screen in game.scr GAME.SCR black.Scr short.scr; do
    expect "$screen" image/x-zx-spectrum-screen
done
for saver in saver.scr SAVER.SCR; do
    expect "$saver" application/x-ms-dos-executable
done
echo "1 passed, 0 failed"
