#!/usr/bin/env bash
# Thumbnails as Thunar has them made: the build installed into a temporary
# prefix, tumbler's thumbnail service started on a private session bus with
# that prefix's data folders, and asked over D-Bus (Thumbnailer1.Queue) for
# a normal and a large thumbnail of a screen. tumbler makes the output file,
# runs the thumbnailer entry and reads the picture through the handle it
# holds, so a thumbnailer that writes a new file in its place gives none.
# Usage: tumbler_test.sh build-dir [configuration]
set -euo pipefail
fail() { echo "FAIL: $*"; exit 1; }

if [[ "${1:-}" != --on-bus ]]; then
    build=$(realpath "$1")
    config=${2:-Release}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cmake --install "$build" --config "$config" --prefix "$work/prefix" >/dev/null
    # Set before the bus starts: the service it starts inherits them.
    export XDG_DATA_DIRS=$work/prefix/share:/usr/share XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
        XDG_CONFIG_HOME=$work/config PATH=$work/prefix/bin:$PATH
    dbus-run-session -- "$0" --on-bus "$work"
    exit
fi
work=$2

service=org.freedesktop.thumbnails.Thumbnailer1
path=/org/freedesktop/thumbnails/Thumbnailer1
# INK 6 (yellow) on PAPER 1 (blue), the left half of each row set, in a
# name that a URI must escape.
screen="$work/my game.scr"
python3 -c '
import sys
pixels = bytes([0xFF] * 16 + [0x00] * 16) * 192
sys.stdout.buffer.write(pixels + bytes([0x0E]) * 768)' >"$screen"
uri=$(python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$screen")
name=$(printf '%s' "$uri" | md5sum | cut -d' ' -f1).png

check_pixel() {  # file x y expected-hex
    local colour
    colour=$(convert "$1" -format "%[hex:p{$2,$3}]" info:)
    [[ "${colour:0:6}" == "$4" ]] || fail "pixel ($2, $3) of $1 is $colour, not $4"
}

passed=0
for flavor in normal:128x96 large:256x192; do
    size=${flavor#*:}
    flavor=${flavor%%:*}
    # Typed in full: gdbus takes the types from the service's introspection,
    # which may not be there yet just after the bus starts the service, and
    # then guesses a plain 0 to be a signed integer, which tumbler refuses.
    # The first call starts tumbler, which on a loaded machine takes longer
    # than gdbus's 25 s: the waits here are long, and in time, not in turns.
    gdbus call --session --timeout 120 --dest $service --object-path $path --method $service.Queue \
        "@as ['$uri']" "@as ['image/x-zx-spectrum-screen']" "'$flavor'" "'default'" "uint32 0" >/dev/null
    thumbnail=$XDG_CACHE_HOME/thumbnails/$flavor/$name
    deadline=$((SECONDS + 120))
    while [[ ! -s "$thumbnail" ]] && ((SECONDS < deadline)); do
        sleep 0.1
    done
    # tumbler tells why only to the caller, in signals gdbus cannot wait for.
    [[ -s "$thumbnail" ]] || fail "no $flavor thumbnail of $uri after 120 s"
    # tumbler writes the thumbnail under a temporary name, then renames it.
    sleep 0.2
    read -r width height < <(identify -format '%w %h\n' "$thumbnail")
    [[ "${width}x${height}" == "$size" ]] || fail "$flavor thumbnail is ${width}x${height}, not $size"
    check_pixel "$thumbnail" $((width / 8)) $((height / 2)) FFFF00
    check_pixel "$thumbnail" $((width * 7 / 8)) $((height / 2)) 0000FF
    echo "ok: tumbler's $flavor thumbnail: ${width}x${height}, yellow on the left, blue on the right"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
