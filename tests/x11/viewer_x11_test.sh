#!/usr/bin/env bash
# An image viewer from Debian opens a screen in a real X server and shows
# exactly its picture at 100%: the screen's pixels, worked out here from the
# screen layout, are found whole on the X server's screen. A Qt 5 viewer
# (qimgv, LXImage-Qt, Gwenview) reads it through the Qt 5 plugin in the
# plugin folder given; a GTK viewer (Eye of GNOME) through the gdk-pixbuf
# loader given, listed in a loaders cache with the system's loaders. Each
# shows a picture smaller than its window at 100% as it comes, so no viewer
# setting is changed.
# The viewer runs as on a desktop where Orvane is installed, but touching
# nothing of the user's: HOME and the XDG folders are temporary, with the
# screen file type (the build's org.orvane.Orvane.xml, named by
# ORVANE_FILE_TYPE) in their data folder
# (Gwenview and Eye of GNOME open only files of a type they know), and its
# session bus is a private one (a viewer already running on the user's
# would otherwise be handed the file).
# Usage: viewer_x11_test.sh path/to/viewer plugin-dir|path/to/loader.so
set -euo pipefail
tests=$(dirname "$(realpath "$0")")
source "$tests/x11_program.sh" 1024x768x24 "$@"
name=$(basename "$program")
: >"$work/stderr"  # what `fail` shows, before the viewer writes there
reader=$(realpath "$2")
if [[ -d "$reader" ]]; then
    export QT_PLUGIN_PATH=$reader
else
    system_loaders=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
    export GDK_PIXBUF_MODULE_FILE=$work/loaders.cache
    "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$system_loaders"/*.so "$reader" \
        >"$GDK_PIXBUF_MODULE_FILE"
    grep -q '"image/x-zx-spectrum-screen"' "$GDK_PIXBUF_MODULE_FILE" || fail "$reader is no screen loader"
fi

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime NO_AT_BRIDGE=1  # no accessibility bus either
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp "${ORVANE_FILE_TYPE:?names the file type}" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime" >/dev/null 2>&1 || fail "update-mime-database"

# The screen in a folder of its own: qimgv watches the folder it shows.
mkdir "$work/screens"
cd "$work/screens"

# Random pixels in cells of INK and PAPER 0-7, no BRIGHT or FLASH; and the
# picture they make, as raw RGB.
/usr/bin/python3 - <<'PYTHON'
import random
random.seed(5)
pixels = bytes(random.randrange(256) for _ in range(6144))
attributes = bytes(random.randrange(64) for _ in range(768))
open("picture.scr", "wb").write(pixels + attributes)
palette = [bytes(((c >> 1 & 1) * 255, (c >> 2 & 1) * 255, (c & 1) * 255)) for c in range(8)]
rows = []
for y in range(192):
    row = bytearray()
    for x in range(256):
        byte = pixels[2048 * (y // 64) + 256 * (y % 8) + 32 * (y // 8 % 8) + x // 8]
        attribute = attributes[32 * (y // 8) + x // 8]
        row += palette[attribute & 7] if byte >> (7 - x % 8) & 1 else palette[attribute >> 3 & 7]
    rows.append(bytes(row))
open("../expected.rgb", "wb").write(b"".join(rows))
PYTHON

# The viewer's pid is the one to watch and to stop: when it ends,
# dbus-run-session stops the bus and the services it started.
dbus-run-session -- sh -c 'echo $$ >"$0"; exec "$@"' "$work/viewer.pid" "$program" "$work/screens/picture.scr" \
    >"$work/stderr" 2>&1 &
for _ in $(seq 100); do
    [[ -s "$work/viewer.pid" ]] && break
    sleep 0.05
done
pid=$(cat "$work/viewer.pid" 2>/dev/null) || fail "dbus-run-session started no $name"

# The picture, row by row, somewhere on the screen: 256 x 192 at 100%.
found_at() {  # prints "X Y" where it is, or fails
    import -window root "$work/screen.png"
    convert "$work/screen.png" -depth 8 rgb:"$work/screen.rgb"
    /usr/bin/python3 - "$work/screen.rgb" "$work/expected.rgb" 1024 <<'PYTHON'
import sys
screen, expected, width = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3])
stride, row = width * 3, 256 * 3
rows = [expected[i:i + row] for i in range(0, len(expected), row)]
for y in range(len(screen) // stride - len(rows) + 1):
    line = screen[y * stride:(y + 1) * stride]
    x = line.find(rows[0])
    while x >= 0:
        if x % 3 == 0 and all(screen[(y + i) * stride + x:(y + i) * stride + x + row] == rows[i] for i in range(len(rows))):
            print(x // 3, y)
            sys.exit(0)
        x = line.find(rows[0], x + 1)
sys.exit(1)
PYTHON
}

# Each viewer shows it within 3 s here; a busy machine gets 15.
while (( SECONDS < 15 )); do
    kill -0 "$pid" 2>/dev/null || fail "$name ended before showing the screen"
    if at=$(found_at); then
        echo "ok: $name shows the screen's exact picture at 100%, at ($at)"
        exit 0
    fi
    sleep 0.2
done
fail "the screen's picture is nowhere on the screen after $SECONDS s"
