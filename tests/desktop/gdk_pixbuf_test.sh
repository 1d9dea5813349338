#!/usr/bin/env bash
# The gdk-pixbuf loader as GTK programs meet it: the build installed into a
# temporary prefix, a loaders cache made by gdk-pixbuf-query-loaders from
# the system's loaders and the installed one, and a data folder holding
# only the system's file types and ours. Screens read through
# GdkPixbuf.Pixbuf.new_from_file (by file type, as image viewers open a
# file) and through a PixbufLoader fed in pieces (as eog reads) must equal
# orvane-convert's picture in the colours and formats saved in the window
# (none, then others); a screensaver named .scr must not load. Each game
# file sample (tests/read/, zips aside) loads as its first screen through
# its type's loader. Fed more than the longest file it reads, a loader
# fails.
# Usage: gdk_pixbuf_test.sh build-dir source-dir [configuration]
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
config=${3:-Release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --config "$config" --prefix "$prefix" >/dev/null
system_loaders=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
loader_dir=$prefix/${system_loaders#"$(pkg-config --variable=prefix gdk-pixbuf-2.0)"/}
loader=$loader_dir/libpixbufloader-zx-spectrum-screen.so
[[ -f "$loader" ]] || fail "the loader is not installed in $loader_dir"
export GDK_PIXBUF_MODULE_FILE=$work/loaders.cache
"$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$system_loaders"/*.so \
    "$loader_dir"/libpixbufloader-zx-spectrum-*.so >"$GDK_PIXBUF_MODULE_FILE"
grep -q '"image/x-zx-spectrum-screen"' "$GDK_PIXBUF_MODULE_FILE" || fail "the loader does not register the screen type"
grep -q '"application/x-zx-spectrum-tzx"' "$GDK_PIXBUF_MODULE_FILE" || fail "no loader registers the .tzx type"

mkdir -p "$work/data/mime/packages" "$work/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$build/org.orvane.Orvane.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >/dev/null 2>&1 || fail "update-mime-database"
export XDG_DATA_DIRS=$work/data XDG_DATA_HOME=$work/home XDG_CONFIG_HOME=$work/config

# Pixels and colours of a fixed seed, not random ones: opening a file,
# gdk-pixbuf first asks GIO what the bytes alone are, and trusts a sure
# answer over the name; GIO is sure that a file beginning with "%" is
# MATLAB source (1 random screen in 256).
screen_bytes() {  # count seed
    python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[2])).randbytes(int(sys.argv[1])))' "$@"
}
screen_bytes 6912 1 >"$work/files/game.scr"
cp "$work/files/game.scr" "$work/files/GAME.SCR"
screen_bytes 6144 2 >"$work/files/short.scr"
screen_bytes 12289 3 >"$work/files/hires.scr"  # Timex hi-res, when all formats are chosen
{ printf 'MZ\x90\x00'; head -c 6908 /dev/zero; } >"$work/files/saver.scr"
mkdir -p "$work/games"
for sample in "$source"/tests/read/*/*; do
    case "$sample" in *.png | *.screens | *.py | *.zip) continue ;; esac
    kind=$(basename "$(dirname "$sample")")
    ending=${sample##*.}
    [[ -f "$sample.screens" ]] && cp "$sample" "$work/games/$kind-$(basename "$sample")"
done
[[ -n "$(ls "$work/games")" ]] || fail "no game samples in $source/tests/read"

# The choice the window saves; none for an empty argument.
save_choice() {
    rm -rf "$XDG_CONFIG_HOME"
    [[ -z "$1" ]] || { mkdir -p "$XDG_CONFIG_HOME/Orvane" && printf '[picture]\n%s\n' "$1" | tr ' ' '\n' >"$XDG_CONFIG_HOME/Orvane/orvane.ini"; }
}

for choice in "" "colours=spectrum" "colours=spectrum formats=all"; do
    save_choice "$choice"
    echo "saved choice: '$choice'"
    for screen in game short hires; do
        "$prefix/bin/orvane-convert" --force --colours saved --formats saved --output "$work/files/$screen.png" \
            "$work/files/$screen.scr"
    done
    for game in "$work"/games/*; do
        [[ "$game" == *.png ]] && continue
        "$prefix/bin/orvane-convert" --force --colours saved --formats saved --output "$game.png" "$game"
    done

    # Debian's Python, which python3-gi is for.
    /usr/bin/python3 - "$work/files" "$work/games" <<'PYTHON'
import os
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib

folder = sys.argv[1]

def rows(pixbuf):
    """The picture as RGB rows, whatever the pixbuf's layout."""
    if pixbuf.get_has_alpha():
        pixbuf = pixbuf.composite_color_simple(pixbuf.get_width(), pixbuf.get_height(),
                                               GdkPixbuf.InterpType.NEAREST, 255, 1, 0, 0)
    data, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
    width, channels = pixbuf.get_width(), pixbuf.get_n_channels()
    return [bytes(data[y * stride + x * channels + c] for x in range(width) for c in range(3))
            for y in range(pixbuf.get_height())]

def in_pieces(path, piece):
    loader = GdkPixbuf.PixbufLoader.new_with_mime_type("image/x-zx-spectrum-screen")
    with open(path, "rb") as file:
        while chunk := file.read(piece):
            loader.write(chunk)
    loader.close()
    return loader.get_pixbuf()

passed = 0
for name, expected in [("game.scr", "game.png"), ("GAME.SCR", "game.png"), ("short.scr", "short.png"),
                       ("hires.scr", "hires.png")]:
    path, converted = f"{folder}/{name}", GdkPixbuf.Pixbuf.new_from_file(f"{folder}/{expected}")
    size, picture = (converted.get_width(), converted.get_height()), rows(converted)
    format = GdkPixbuf.Pixbuf.get_file_info(path)[0]
    assert format is not None and format.get_name() == "zx-spectrum-screen", f"{name}: no loader chosen by its type"
    for how, pixbuf in [("new_from_file", GdkPixbuf.Pixbuf.new_from_file(path)),
                        ("a loader fed 1000 bytes at a time", in_pieces(path, 1000))]:
        assert (pixbuf.get_width(), pixbuf.get_height()) == size, f"{name} through {how}: not {size}"
        assert rows(pixbuf) == picture, f"{name} through {how}: not the converter's picture"
        print(f"ok: {name} through {how}: {size[0]}x{size[1]}, the converter's picture")
        passed += 1

for how, load in [("new_from_file", lambda path: GdkPixbuf.Pixbuf.new_from_file(path)),
                  ("a screen loader", lambda path: in_pieces(path, 4096))]:
    try:
        load(f"{folder}/saver.scr")
    except GLib.Error as error:
        print(f"ok: saver.scr through {how} is refused: {error.message}")
        passed += 1
    else:
        sys.exit(f"FAIL: saver.scr loaded as a picture through {how}")
games = sys.argv[2]
for name in sorted(os.listdir(games)):
    if name.endswith(".png"):
        continue
    path, converted = f"{games}/{name}", GdkPixbuf.Pixbuf.new_from_file(f"{games}/{name}.png")
    # gdk-pixbuf asks GIO about the bytes alone first and trusts a sure
    # answer over the name, as for screens above: some samples' registers
    # ("MM", 3D Studio's signature) make such an answer.
    with open(path, "rb") as file:
        by_content, uncertain = Gio.content_type_guess(None, file.read(4096))
    if not uncertain and not by_content.startswith("application/x-zx-spectrum-"):
        print(f"skipped: {name}, which GIO takes for {by_content} by its bytes alone")
        continue
    format = GdkPixbuf.Pixbuf.get_file_info(path)[0]
    assert format is not None and format.get_name().startswith("zx-spectrum-"), f"{name}: no loader chosen by its type"
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    assert rows(pixbuf) == rows(converted), f"{name}: not the converter's picture"
    print(f"ok: {name} through {format.get_name()}: the converter's picture")
    passed += 1
print(f"{passed} passed, 0 failed")
PYTHON
done

# A loader takes no more than the longest file it reads, rather than a
# feed with no end: the longest of the table's picture files (Layer 2 with
# its palette, 49,664 bytes, behind a 128-byte +3DOS header), or for a game
# file's loader its 16 MiB bound. Fed a byte, or a piece, past that, it
# fails.
/usr/bin/python3 - <<'PYTHON'
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib

def takes(file_type, length, piece):
    """Whether a loader of the type takes `length` zero bytes fed `piece` at a time."""
    loader = GdkPixbuf.PixbufLoader.new_with_mime_type(file_type)
    try:
        for at in range(0, length, piece):
            loader.write(bytes(min(piece, length - at)))
    except GLib.Error:
        return False  # and the loader is closed
    try:
        loader.close()
    except GLib.Error:
        pass  # a tape of zeros holds no screen
    return True

# type | longest file taken | fed this many bytes at a time
for file_type, longest, piece in [("image/x-zx-spectrum-screen", 49792, 1),
                                  ("application/x-zx-spectrum-tzx", 16 << 20, 65536)]:
    for length, taken in [(longest, True), (longest + 1, False)]:
        if takes(file_type, length, piece) != taken:
            sys.exit(f"FAIL: {file_type}: {length} bytes fed {piece} at a time {'refused' if taken else 'taken'}")
        print(f"ok: {file_type}: {length} bytes fed {piece} at a time {'taken' if taken else 'refused'}")
PYTHON

# A file with no end (a name linked to /dev/zero) fails at once, as a file
# too long does, rather than running until the timeout.
for ending in scr tzx; do
    ln -s /dev/zero "$work/files/endless.$ending"
    status=0
    timeout 60 gdk-pixbuf-thumbnailer -s 128 "$work/files/endless.$ending" "$work/endless.png" 2>/dev/null || status=$?
    (( status != 0 && status != 124 )) || fail "endless.$ending: gdk-pixbuf-thumbnailer's exit status is $status"
    [[ ! -s "$work/endless.png" ]] || fail "endless.$ending: a thumbnail was written"
    echo "ok: endless.$ending: gdk-pixbuf-thumbnailer fails, exit status $status"
done
