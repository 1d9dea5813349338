#!/usr/bin/env bash
# The thumbnailer as a file manager uses it: installs the build into a
# temporary prefix, reads the installed .thumbnailer file, substitutes %i,
# %o and %s in its Exec line, runs it and checks the PNG, with and without a
# saved choice of colours and formats. The output file is made first and
# read through a handle held open across the run, as tumbler reads it; a
# run that fails leaves it empty. Also checks that the converter and the
# image plugin are installed where they belong. Game files (the samples of
# tests/read/, zips aside, which no thumbnailer takes) give their first
# screen, as orvane-convert writes it. Files that cannot be read or are of
# another kind, outputs that cannot be written and command lines each
# fail as they should.
# Usage: thumbnailer_test.sh build-dir [configuration [multiarch-triple]]
# (the triple of a cross build's architecture; by default the machine's)
set -euo pipefail
build=$(realpath "$1")
config=${2:-Release}
multiarch=${3:-$(dpkg-architecture -qDEB_HOST_MULTIARCH)}
id=org.orvane.Orvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --config "$config" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }

for program in orvane-convert orvane-thumbnailer; do
    [[ -x "$prefix/bin/$program" ]] || fail "bin/$program is not installed"
done
plugins=$("$multiarch-qmake6" -query QT_INSTALL_PLUGINS)
[[ -f "$prefix/${plugins#/usr/}/imageformats/liborvane_scr.so" ]] || fail "the image plugin is not in Qt's plugin folder"

entry=$prefix/share/thumbnailers/$id.thumbnailer
[[ -f "$entry" ]] || fail "share/thumbnailers/$id.thumbnailer is not installed"
key() { sed -n "/^\[Thumbnailer Entry\]/,/^\[/s/^$1=//p" "$entry"; }
[[ "$(head -1 "$entry")" == "[Thumbnailer Entry]" ]] || fail "no [Thumbnailer Entry] group"
[[ ";$(key MimeType)" == *";image/x-zx-spectrum-screen;"* ]] || fail "MimeType: $(key MimeType)"
for type in sna z80 szx tap tzx trd scl hobeta; do
    [[ ";$(key MimeType)" == *";application/x-zx-spectrum-$type;"* ]] || fail "MimeType lacks $type: $(key MimeType)"
done
[[ ";$(key MimeType)" != *";application/zip;"* ]] || fail "MimeType takes every zip: $(key MimeType)"
exec_line=$(key Exec)
[[ -n "$exec_line" ]] || fail "no Exec"
[[ "$(key TryExec)" == orvane-thumbnailer ]] || fail "TryExec: $(key TryExec)"

# A screen: INK 6 (yellow) on PAPER 1 (blue), the left half of each row set.
# Its name has a space and a byte that is not UTF-8, as names may.
screen=$work/$'my game \xE9.scr'
python3 -c '
import sys
pixels = bytes([0xFF] * 16 + [0x00] * 16) * 192
sys.stdout.buffer.write(pixels + bytes([0x0E]) * 768)' >"$screen"
# A Timex hi-res screen: both pixel maps' left halves set, INK 6 (PAPER 1).
# Read as a plain screen, its second map gives the colours: white cells on
# the left, black on the right.
hires=$work/hires.scr
python3 -c '
import sys
pixels = bytes([0xFF] * 16 + [0x00] * 16) * 192
sys.stdout.buffer.write(pixels + pixels + bytes([6 << 3]))' >"$hires"

check_pixel() {  # file x y expected-hex
    local colour
    colour=$(convert "$1" -format "%[hex:p{$2,$3}]" info:)
    [[ "${colour:0:6}" == "$4" ]] || fail "pixel ($2, $3) of $1 is $colour, not $4"
}

# The choice the window saves, in the test's own configuration folder;
# none for an empty argument.
export XDG_CONFIG_HOME=$work/config
save_choice() {
    mkdir -p "$XDG_CONFIG_HOME/Orvane"
    rm -f "$XDG_CONFIG_HOME/Orvane/orvane.ini"
    [[ -z "$1" ]] || printf '[picture]\n%s\n' "$1" | tr ' ' '\n' >"$XDG_CONFIG_HOME/Orvane/orvane.ini"
}

# The Exec line with %i, %o and %s filled in, as `command`.
make_command() {  # input output size
    local word words
    read -ra words <<<"$exec_line"
    command=()
    for word in "${words[@]}"; do
        case $word in
            %i) command+=("$1") ;;
            %o) command+=("$2") ;;
            %s) command+=("$3") ;;
            *%*) fail "unexpected field code in $word" ;;
            *) command+=("$word") ;;
        esac
    done
}

export PATH="$prefix/bin:$PATH"
passed=0
# saved choice | input | left quarter | right quarter
cases=(
    "|$screen|FFFF00|0000FF"
    "|$hires|FFFFFF|000000"
    "colours=spectrum|$screen|D7D700|0000D7"
    "colours=spectrum|$hires|FFFFFF|000000"
    "formats=all|$hires|FFFF00|0000FF"
    "colours=spectrum formats=all|$screen|D7D700|0000D7"
)
for case in "${cases[@]}"; do
    IFS='|' read -r choice input left right <<<"$case"
    save_choice "$choice"
    for size in 128 256 512; do
        output=$work/thumbnail-$size.png
        : >"$output"  # tumbler makes the file, holds it open and reads the thumbnail through it
        exec 3<"$output"
        make_command "$input" "$output" "$size"
        what="${input##*/}, size $size, saved '${choice}'"
        "${command[@]}" || fail "the thumbnailer failed: $what"
        cat <&3 >"$work/read-through-handle.png"
        exec 3<&-
        cmp -s "$output" "$work/read-through-handle.png" || fail "$what: the file made before the run does not hold the PNG"
        [[ "$(file -b --mime-type "$output")" == image/png ]] || fail "$what: not a PNG"
        read -r width height < <(identify -format '%w %h\n' "$output")
        (( width <= size && height <= size )) || fail "$what: ${width}x${height} does not fit"
        [[ "${width}x${height}" == "${size}x$((size * 3 / 4))" ]] || fail "$what: ${width}x${height}"
        check_pixel "$output" $((width / 8)) $((height / 2)) "$left"
        check_pixel "$output" $((width * 7 / 8)) $((height / 2)) "$right"
        echo "ok: $what: ${width}x${height}, $left on the left, $right on the right"
        passed=$((passed + 1))
    done
done

# Where the saved choice cannot be read (GNOME's sandbox hides the home
# folder), the user's entry that the window writes carries it on the
# command line: orvane-thumbnailer OPTIONS --size %s %i %o.
# options | input | left quarter | right quarter | top-left corner
system_exec_line=$exec_line
cases=(
    "--colours spectrum --formats screen|$screen|D7D700|0000D7|D7D700"
    "--colours plain --formats all|$hires|FFFF00|0000FF|FFFF00"
    "--colours spectrum --formats all --border|$screen|D7D700|0000D7|0000D7"
)
for case in "${cases[@]}"; do
    IFS='|' read -r options input left right corner <<<"$case"
    exec_line="orvane-thumbnailer $options --size %s %i %o"
    output=$work/sandboxed.png
    make_command "$input" "$output" 256
    what="${input##*/} in a sandbox, $options"
    HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent "${command[@]}" || fail "the thumbnailer failed: $what"
    [[ "$(identify -format '%w %h' "$output")" == "256 192" ]] || fail "$what: $(identify -format '%w %h' "$output")"
    check_pixel "$output" 32 96 "$left"
    check_pixel "$output" 224 96 "$right"
    check_pixel "$output" 2 2 "$corner"
    echo "ok: $what: $left on the left, $right on the right, $corner in the corner"
    passed=$((passed + 1))
done
# Given, they hold over a choice that can be read.
save_choice "colours=spectrum formats=all"
exec_line="orvane-thumbnailer --colours plain --formats screen --size %s %i %o"
make_command "$hires" "$work/given.png" 256
"${command[@]}" || fail "the thumbnailer failed with the choice given"
check_pixel "$work/given.png" 32 96 FFFFFF
echo "ok: choices given hold over the saved ones"
exec_line=$system_exec_line

# orvane-convert --size gives the thumbnailer's picture: one pipeline, one
# resizer. Smaller sizes are made by area, larger ones with sharp pixels.
save_choice ""
head -c 6912 /dev/urandom >"$work/random.scr"
head -c 49152 /dev/urandom >"$work/layer2.nxi"
for input in "$work/random.scr" "$hires" "$work/layer2.nxi"; do
    for size in 64 100 128 200 256 300 512 1000; do
        what="${input##*/}, size $size"
        orvane-thumbnailer --size "$size" "$input" "$work/thumbnailer.png" || fail "the thumbnailer failed: $what"
        orvane-convert --force --size "$size" -o "$work/converter.png" "$input" || fail "the converter failed: $what"
        [[ "$(identify -format '%w %h' "$work/thumbnailer.png")" == "$(identify -format '%w %h' "$work/converter.png")" ]] ||
            fail "$what: the sizes differ"
        differ=$(compare -metric AE "$work/thumbnailer.png" "$work/converter.png" null: 2>&1) || true
        [[ "$differ" == 0 ]] || fail "$what: $differ pixels differ between the thumbnailer's and the converter's"
    done
    echo "ok: ${input##*/}: orvane-convert --size and orvane-thumbnailer give the same pictures"
    passed=$((passed + 1))
done

samples=$(cd "$(dirname "$0")/../read" && pwd)
games=0
for sample in "$samples"/*/*; do
    [[ -f "$sample.screens" && "$sample" != *.zip ]] || continue
    what="${sample#"$samples"/}"
    make_command "$sample" "$work/thumbnailer.png" 256
    "${command[@]}" || fail "the thumbnailer failed: $what"
    orvane-convert --force -o "$work/converter.png" "$sample" || fail "the converter failed: $what"
    differ=$(compare -metric AE "$work/thumbnailer.png" "$work/converter.png" null: 2>&1) || true
    [[ "$differ" == 0 ]] || fail "$what: $differ pixels differ from the converter's first screen"
    games=$((games + 1))
done
(( games >= 8 )) || fail "only $games game samples in $samples"
echo "ok: $games game files give their first screen at 256, as the converter writes it"
passed=$((passed + 1))
head -c 5000 /dev/urandom >"$work/noise.tap"
# Files of other kinds named as screens, a screensaver first: left to their
# own thumbnailers, as the image plugins leave them.
{ printf 'MZ\x90\x00'; head -c 6908 /dev/zero; } >"$work/saver.scr"
{ printf 'GIF89a'; head -c 6906 /dev/zero; } >"$work/picture.scr"

# A thumbnail that cannot be made: the caller's file is left empty (not
# holding what was there, nor a partial PNG), the exit status says so and
# the message names the input.
for input in "$work/missing.scr" "$work" "$work/noise.tap" "$work/saver.scr" "$work/picture.scr"; do
    output=$work/failed.png
    echo "an older thumbnail" >"$output"
    make_command "$input" "$output" 128
    status=0
    "${command[@]}" 2>"$work/stderr" || status=$?
    (( status == 1 )) || fail "${input##*/}: exit status $status, not 1"
    [[ -f "$output" && ! -s "$output" ]] || fail "${input##*/}: the output is not left empty"
    [[ "$(cat "$work/stderr")" == "orvane-thumbnailer: $input: "* ]] ||
        fail "${input##*/}: the message does not name the input: $(cat "$work/stderr")"
    echo "ok: ${input##*/}: exit status 1, output emptied, $(cat "$work/stderr")"
    passed=$((passed + 1))
done

# An output that cannot be written, even by root: the message names it.
mkdir -p "$work/outputs/folder.png" "$work/outputs/read-only"
mkfifo "$work/outputs/fifo.png"
chmod 555 "$work/outputs/read-only"
unprivileged=()
(( EUID != 0 )) || unprivileged=(setpriv --bounding-set=-dac_override,-dac_read_search --)
for output in "$work/outputs/folder.png" "$work/outputs/fifo.png" "$work/outputs/read-only/thumbnail.png"; do
    status=0
    "${unprivileged[@]}" orvane-thumbnailer "$screen" "$output" 2>"$work/stderr" || status=$?
    (( status == 1 )) || fail "${output#"$work"/}: exit status $status, not 1"
    [[ "$(cat "$work/stderr")" == "orvane-thumbnailer: $output: cannot write: "* ]] ||
        fail "${output#"$work"/}: the message does not name the output: $(cat "$work/stderr")"
    echo "ok: ${output#"$work"/}: exit status 1, $(cat "$work/stderr")"
    passed=$((passed + 1))
done

# The command line: "--" ends the options, every argument after it being a
# name; a name missing or one too many is a usage error (2), which writes
# nothing.
names=$work/command-line
mkdir "$names"
cp "$screen" "$names/in.scr"
cp "$screen" "$names/-in.scr"
# exit status | the PNG written, if any | arguments
command_lines=(
    "0|out.png|in.scr out.png"
    "0|out.png|--size 64 in.scr out.png"
    "0|out.png|in.scr out.png --"
    "0|-out.png|-- -in.scr -out.png"
    "0|-out.png|in.scr -- -out.png"
    "0|--|-- in.scr --"
    "0|--size|-- in.scr --size"
    "2||in.scr --"
    "2||-- in.scr"
    "2||--"
    "2||--size 64 in.scr"
    "2||in.scr out.png extra.png"
    "2||in.scr -out.png"
)
for case in "${command_lines[@]}"; do
    IFS='|' read -r expected written arguments <<<"$case"
    read -ra arguments <<<"$arguments"
    what="orvane-thumbnailer ${arguments[*]}"
    status=0
    (cd "$names" && orvane-thumbnailer "${arguments[@]}") 2>"$work/stderr" || status=$?
    (( status == expected )) || fail "$what: exit status $status, not $expected: $(cat "$work/stderr")"
    made=$(ls -A "$names" | grep -vxF -e in.scr -e -in.scr || true)
    [[ "$made" == "$written" ]] || fail "$what: made '${made//$'\n'/ }', not '$written'"
    if [[ -n "$written" ]]; then
        [[ "$(file -b --mime-type "$names/$written")" == image/png ]] || fail "$what: $written is not a PNG"
        rm -- "$names/$written"
    fi
    echo "ok: $what: exit status $status${written:+, $written written}"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
