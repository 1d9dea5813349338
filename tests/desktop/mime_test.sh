#!/usr/bin/env bash
# The screen file type as one reader of file types sees it, from a data
# folder holding only the system's types and ours. A screen in any letter
# case is ours; a Windows screensaver (".scr" that begins with "MZ") stays
# an executable; the table's other endings have types of their own, except
# where the system's own type for the name weighs more (raw disk images).
#   gio       GIO, as GNOME Files, Nemo, Caja and Thunar ask
#   qt PROG   Qt's QMimeDatabase, by name and content, as KDE asks (PROG is
#             tests/qt_mime_type)
#   xdg-mime  `xdg-mime query filetype` where it runs perl's mimetype: with
#             no desktop it knows, or LXQt
# Usage: mime_test.sh file-type.xml gio|xdg-mime
#        mime_test.sh file-type.xml qt path/to/qt_mime_type
# (file-type.xml: the build's org.orvane.Orvane.xml)
set -euo pipefail
file_type=$(realpath "$1")
reader=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }  # to stderr, seen from inside $(...) too

mkdir -p "$work/data/mime/packages" "$work/home" "$work/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$file_type" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >"$work/update.log" 2>&1 || { cat "$work/update.log"; fail "update-mime-database"; }
export XDG_DATA_DIRS="$work/data" XDG_DATA_HOME="$work/home"

head -c 6912 /dev/urandom | sed 's/^MZ/mz/' >"$work/files/game.scr"
cp "$work/files/game.scr" "$work/files/GAME.SCR"
head -c 6912 /dev/zero >"$work/files/black.Scr"
head -c 6144 /dev/zero >"$work/files/short.scr"
{ printf 'MZ\x90\x00'; head -c 4000 /dev/zero; } >"$work/files/saver.scr"
cp "$work/files/saver.scr" "$work/files/SAVER.SCR"
# Other endings of the table of kinds: each a type of its own; a raw disk
# image (".img", a type the system knows) stays one.
head -c 12288 /dev/urandom >"$work/files/picture.mlt"
head -c 49152 /dev/urandom >"$work/files/LAYER2.NXI"
head -c 65536 /dev/zero >"$work/files/disk.img"

case "$reader" in
gio)
    type_of() {
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
    }
    ;;
qt)
    program=$(realpath "$3")
    type_of() { "$program" "$1"; }
    ;;
xdg-mime)
    # With no desktop (X-Generic) or LXQt it runs mimetype, as its debug
    # output shows; GNOME, Xfce, MATE, Cinnamon and LXDE would send it to
    # GIO, KDE to KDE's tools.
    type_of() {
        local desktop
        for desktop in X-Generic LXQt; do
            XDG_CURRENT_DESKTOP=$desktop XDG_UTILS_DEBUG_LEVEL=1 \
                xdg-mime query filetype "$1" 2>"$work/xdg-mime.log" >"$work/$desktop.type"
            grep -q '^Running mimetype ' "$work/xdg-mime.log" || fail "xdg-mime under $desktop: $(cat "$work/xdg-mime.log")"
        done
        cmp -s "$work/X-Generic.type" "$work/LXQt.type" || fail "$1 differs under LXQt"
        cat "$work/X-Generic.type"
    }
    ;;
*)
    fail "unknown reader $reader"
    ;;
esac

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
expect picture.mlt image/x-zx-spectrum-mlt
expect LAYER2.NXI image/x-zx-spectrum-nxi
expect disk.img application/x-raw-disk-image
echo "1 passed, 0 failed"
