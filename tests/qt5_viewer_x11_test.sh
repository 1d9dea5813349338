#!/usr/bin/env bash
# A Qt 5 image viewer from Debian (qimgv) opens a screen through the Qt 5
# plugin in a real X server, and shows exactly its picture at 100%: the
# screen's pixels, worked out here from the screen layout, are found whole
# on the X server's screen.
# Usage: qt5_viewer_x11_test.sh path/to/qimgv plugin-dir
set -euo pipefail
source "$(dirname "$0")/x11_program.sh" 1024x768x24 "$@"
export QT_PLUGIN_PATH=$2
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

"$program" "$work/screens/picture.scr" 2>"$work/stderr" &
pid=$!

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

for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || fail "qimgv ended before showing the screen"
    if at=$(found_at); then
        echo "ok: qimgv shows the screen's exact picture at 100%, at ($at)"
        exit 0
    fi
    sleep 0.2
done
fail "the screen's picture is nowhere on the screen"
