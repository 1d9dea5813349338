#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates the desktop entry and
# AppStream metadata there, and starts the installed program (offscreen),
# checking that it touches no file of the build or source tree.
# Usage: install_test.sh build-dir source-dir [configuration]
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
config=${3:-Release}
id=org.orvane.Orvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --config "$config" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }

for file in bin/orvane share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg; do
    [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ "$(identify -format '%wx%h' "$icon")" == "${size}x${size}" ]] || fail "$icon is not ${size}x${size}"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "AppStream metadata"
grep -qx "Exec=orvane %f" "$prefix/share/applications/$id.desktop" || fail "Exec takes no file argument"
grep -q "^MimeType=image/x-zx-spectrum-screen;" "$prefix/share/applications/$id.desktop" || fail "no MimeType"
[[ -f "$prefix/share/mime/packages/$id.xml" ]] || fail "the screen file type is not installed"

search_paths=$(readelf -d "$prefix/bin/orvane" | grep -E 'R(UN)?PATH' || true)
if [[ -n "$search_paths" ]] && grep -qE "$build|$source" <<<"$search_paths"; then
    fail "the installed program looks for libraries in the build tree"
fi

# Started in an empty folder it keeps running until stopped.
mkdir "$work/empty" && cd "$work/empty"
status=0
QT_QPA_PLATFORM=offscreen timeout 3 strace -f -qq -e trace=open,openat,execve -o "$work/trace" \
    "$prefix/bin/orvane" 2>"$work/stderr" || status=$?
[[ $status -eq 124 ]] || { cat "$work/stderr"; fail "the installed program exited ($status)"; }
if grep -E "\"($build|$source)/" "$work/trace"; then
    fail "the installed program opened files of the build or source tree"
fi
echo "1 passed, 0 failed"
