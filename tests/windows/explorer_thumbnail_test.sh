#!/usr/bin/env bash
# Explorer's thumbnails under Wine, in the prefix of a silent install:
# explorer_thumbnail.exe finds the handler for each sample file's ending as
# Explorer does, makes it through COM and asks for thumbnails at 256 and 96
# pixels. With the handler installed, every ending of the table but zips
# has a sample, and each sample gives the installed converter's picture
# exactly (orvane-convert --size), 256 x 192 and 96 x 72; a screensaver
# named .scr is declined. Uninstalled, no ending has a handler.
# Usage: explorer_thumbnail_test.sh installed|uninstalled EXPLORER_THUMBNAIL.EXE
#        INSTALLED_FOLDER SAMPLES_FOLDER ENDINGS.TXT WORK_FOLDER
# WINEPREFIX is the prefix; scripts/windows-env's wine_path is used.
set -euo pipefail
state=$1 program=$2 installed=$3 samples=$4 endings_file=$5 work=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows-env"
fail() { echo "FAIL: $*"; exit 1; }
line_of() {  # name: the program's line about that file
    local line
    while IFS= read -r line; do [[ "$line" == "$1: "* ]] && { echo "$line"; return; }; done <"$work/lines.txt"
    fail "no line about $1"
}

mapfile -t endings <"$endings_file"
files=$work/files
rm -rf "$work"
mkdir -p "$files" "$work/thumbnails"
# The samples of the table's endings, each under a name of its own.
declare -A sampled=()
for ending in "${endings[@]}"; do
    while IFS= read -r -d '' sample; do
        [[ -f "$sample.plain.png" ]] || continue
        folder=$(basename "$(dirname "$sample")")
        cp "$sample" "$files/$folder-$(basename "$sample")"
        sampled[$ending]=1
    done < <(find "$samples" -type f -iname "*.$ending" -print0)
    [[ -n "${sampled[$ending]:-}" ]] || fail "no sample file ends in .$ending"
done
# A screensaver: a Windows program named .scr.
{ printf 'MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff\0\0'; head -c 40000 /dev/urandom; } >"$files/screensaver.scr"

mapfile -t names < <(cd "$files" && ls)
arguments=()
for name in "${names[@]}"; do arguments+=("$(wine_path "$files/$name")"); done
wine "$program" "$(wine_path "$work/thumbnails")" "${arguments[@]}" </dev/null >"$work/report.txt"
tr -d '\r' <"$work/report.txt" >"$work/lines.txt"
cat "$work/lines.txt"
[[ $(wc -l <"$work/lines.txt") -eq ${#names[@]} ]] || fail "explorer_thumbnail.exe answered for $(wc -l <"$work/lines.txt") of ${#names[@]} files"

if [[ "$state" == uninstalled ]]; then
    grep -v ': no handler$' "$work/lines.txt" && fail "a handler is still found after the uninstall"
    echo "ok: after the uninstall no ending of ${#names[@]} files has a thumbnail handler"
    exit 0
fi

[[ "$(line_of screensaver.scr)" == "screensaver.scr: declined (0x8"* ]] || fail "the screensaver was not declined"
# The converter's pictures at both sizes, to hold the thumbnails to.
for size in 256 96; do
    mkdir -p "$work/$size"
    cp "$files"/* "$work/$size/"
    rm "$work/$size/screensaver.scr"
    arguments=()
    for name in "${names[@]}"; do [[ $name == screensaver.scr ]] || arguments+=("$(wine_path "$work/$size/$name")"); done
    wine "$installed/orvane-convert.exe" --size "$size" "${arguments[@]}" </dev/null >/dev/null
done
checked=0
how=
for name in "${names[@]}"; do
    [[ $name == screensaver.scr ]] && continue
    line=$(line_of "$name")
    [[ "$line" == *"; 256: 256x192; 96: 96x72" ]] || fail "$line"
    [[ "$line" == *" from .${name##*.}, made by "* || "$line" == *" from .$(tr '[:upper:]' '[:lower:]' <<<"${name##*.}"), made by "* ]] ||
        fail "not found under the ending's own key: $line"
    how=${line#*made by }
    how=${how%%;*}
    for size in 256 96; do
        # The converter replaces the ending of screens and game files, and
        # adds .png to the names of other pictures (no two stems alike here).
        expected=$work/$size/$name.png
        [[ -f "$expected" ]] || expected=$work/$size/${name%.*}.png
        [[ -f "$expected" ]] || fail "the converter wrote no $expected"
        differing=$(compare -metric AE "$work/thumbnails/$name.$size.ppm" "$expected" null: 2>&1) ||
            fail "$name at $size: $differing pixels differ from orvane-convert --size $size"
    done
    checked=$((checked + 1))
done
echo "ok: $checked sample files of ${#endings[@]} endings give the converter's pictures at 256 x 192 and 96 x 72 (handler made by $how); the screensaver is declined"
