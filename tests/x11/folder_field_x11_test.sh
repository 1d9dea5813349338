#!/usr/bin/env bash
# The folder field's text as a user sees it on a real X server, at several
# screen resolutions: started with a folder, the window shows its path in
# the field, and a screenshot of the field has the path's glyphs in it
# (dark pixels across its text area).
# Usage: folder_field_x11_test.sh path/to/orvane
# ORVANE_X11_LAUNCHER=wine: orvane.exe under Wine, at 96, 120, 144 and 192
# DPI (the Wine prefix's LogPixels); otherwise at Qt scale factors 1, 1.5
# and 2.
set -euo pipefail
source "$(dirname "$0")/x11_program.sh" 2048x1536x24 "$@"
folder="$work/Screens of the Bright Jungle"
mkdir "$folder"

# The number of columns of the field's text area that hold a dark pixel,
# out of the area's width; the scale is the screen's device pixels per
# window pixel.
dark_columns() {  # scale
    local scale=$1 left top width height
    left=$(awk -v s="$scale" 'BEGIN { printf "%d", 4 * s }')
    top=$(awk -v s="$scale" 'BEGIN { printf "%d", 2 * s }')
    width=$(awk -v s="$scale" 'BEGIN { printf "%d", 150 * s }')
    height=$(awk -v s="$scale" 'BEGIN { printf "%d", 17 * s }')
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${width}x${height}+$((X + left))+$((Y + top))" +repage \
        -colorspace gray -threshold 60% -negate -scale "${width}x1!" -threshold 0 txt:- |
        grep -c "gray(255)\|#FFFFFF" || true
    echo "$width"
}

for scale in 1 1.25 1.5 2; do
    if [[ ${#launcher[@]} -gt 0 ]]; then
        dpi=$(awk -v s="$scale" 'BEGIN { printf "%d", 96 * s }')
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
        what="$dpi DPI"
    else
        [[ $scale == 1.25 ]] && continue  # Qt's own scale factors, as on the desktops
        export QT_SCALE_FACTOR=$scale
        what="scale factor $scale"
    fi
    start "$folder"
    field_text=
    for _ in $(seq 50); do
        read -r -d '' columns width < <(dark_columns "$scale"; printf '\0') || true
        # The path runs past the area: its glyphs and their gaps alternate
        # across all of it.
        (( columns * 4 >= width )) && { field_text=yes; break; }
        sleep 0.1
    done
    [[ -n "$field_text" ]] || fail "at $what the field's text area has dark pixels in $columns of $width columns"
    echo "ok: at $what the field shows its text ($columns of $width columns dark)"
    close
done
echo "1 passed, 0 failed"
