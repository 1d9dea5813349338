#!/usr/bin/env bash
# Runs the real program in a real X server, as a user meets it: start it in a
# folder of screens, move through the list with the keys, switch Stretch with
# the mouse, switch the Spectrum colours with their key, watch a FLASH cell
# flash, and read the colours off the X server's screen.
# Usage: x11_test.sh path/to/orvane [screenshot.png]
# ORVANE_X11_LAUNCHER: a command that runs the program (e.g. "wine" for
# orvane.exe).
set -euo pipefail
source "$(dirname "$0")/x11_program.sh" 1024x768x24 "$@"
screenshot=${2:-}
expected_size="751 x 377"
cd "$work"
# Blue paper, green paper (6144 clear pixel bytes, then 768 attributes).
head -c 6144 /dev/zero >a-blue.scr && head -c 768 /dev/zero | tr '\0' '\010' >>a-blue.scr
head -c 6144 /dev/zero >b-green.scr && head -c 768 /dev/zero | tr '\0' '\040' >>b-green.scr
touch notes.txt
# Cyan paper, named with a Latin-1 byte; on Windows, where names are UTF-16,
# with letters outside any ANSI code page.
odd_name="caf"$'\xe9'".scr"
[[ ${#launcher[@]} -gt 0 ]] && odd_name=$'\xe6\x97\xa5\xe6\x9c\xac'".scr"
head -c 6144 /dev/zero >"$odd_name" && head -c 768 /dev/zero | tr '\0' '\050' >>"$odd_name"
# FLASH cells with INK 2 on PAPER 1 and no pixel set: blue, then red. In a
# folder of its own, out of the list walked above.
mkdir flash
head -c 6144 /dev/zero >flash/flash.scr && head -c 768 /dev/zero | tr '\0' '\212' >>flash/flash.scr

start

colour_at() {  # x y (in the window) -> RRGGBB on the X server's screen
    import -window root "$work/screen.png"
    convert "$work/screen.png" -format "%[hex:p{$((X + $1)),$((Y + $2))}]" info: | cut -c1-6
}

expect_colour() {  # x y RRGGBB what
    for _ in $(seq 50); do
        [[ "$(colour_at "$1" "$2")" == "$3" ]] && { echo "ok: $4"; return; }
        sleep 0.1
    done
    fail "$4: ($1, $2) is $(colour_at "$1" "$2"), expected $3"
}

# The view starts at (240, 24) and is 505 x 353; the picture is centred.
centre_x=$((240 + 252)) centre_y=$((24 + 176))
view_corner_x=$((240 + 2)) view_corner_y=$((24 + 2))
# The background is read once the window is painted: the view's corner and
# centre alike (read before the first paint, under emulation, the corner
# is the X server's black).
for _ in $(seq 50); do
    background=$(colour_at "$view_corner_x" "$view_corner_y")
    [[ "$(colour_at "$centre_x" "$centre_y")" == "$background" ]] && break
    sleep 0.1
done
expect_colour "$centre_x" "$centre_y" "$background" "nothing is shown at start-up"

xdotool key Tab Down
expect_colour "$centre_x" "$centre_y" 0000FF "Down opens the first screen"
expect_colour "$view_corner_x" "$view_corner_y" "$background" "natural size leaves the background around it"
xdotool key Down
expect_colour "$centre_x" "$centre_y" 00FF00 "Down again opens the next"
xdotool key Down
expect_colour "$centre_x" "$centre_y" 00FFFF "and the next"

xdotool mousemove $((X + 240 + 8)) $((Y + 8)) click 1
expect_colour "$view_corner_x" "$view_corner_y" 00FFFF "Stretch fills the view"

[[ -n "$screenshot" ]] && cp "$work/screen.png" "$screenshot"
kill -0 "$pid" || fail "the program ended"

# In the sanitizer build, ending cleanly includes the leak check at exit.
close

# Started elsewhere with a file as its argument (the odd name), it lists
# that file's folder and shows the file.
cd /
start "$work/$odd_name"
expect_colour "$centre_x" "$centre_y" 00FFFF "a file argument shows that screen"
xdotool key ctrl+b
expect_colour "$centre_x" "$centre_y" 00D7D7 "Ctrl+B shows the Spectrum's colours"
xdotool key ctrl+b
expect_colour "$centre_x" "$centre_y" 00FFFF "Ctrl+B again, the plain ones"
close

# FLASH cells flash in the Spectrum colours.
start --colours spectrum "$work/flash/flash.scr"
expect_colour "$centre_x" "$centre_y" 0000D7 "a FLASH cell shows its paper"
expect_colour "$centre_x" "$centre_y" D70000 "and then its ink"
expect_colour "$centre_x" "$centre_y" 0000D7 "and its paper again"
close
echo "1 passed, 0 failed"
