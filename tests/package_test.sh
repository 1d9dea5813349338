#!/usr/bin/env bash
# Builds the Debian package and checks its control fields and contents.
# Usage: package_test.sh build-dir [configuration]
set -euo pipefail
build=$(realpath "$1")
config=${2:-Release}
id=org.orvane.Orvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB -C "$config" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/orvane_*.deb)

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == orvane ]] || fail "Package is $(field Package)"
[[ "$(field Section)" == graphics ]] || fail "Section is $(field Section)"
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-qpa-plugins; do
    [[ ", $(field Depends)," == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $(field Depends)"
done
# Whole output first: grep -q stopping early would break the pipe under pipefail.
[[ "$(field Description)" == *"ZX Spectrum screen files"* ]] || fail "Description"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in ./usr/bin/orvane ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/share/mime/packages/$id.xml \
            ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
    grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done

# dpkg would accept it here: its dependencies are met on this machine.
if [[ $(id -u) -eq 0 ]]; then
    dpkg --dry-run -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg refuses the package"; }
fi
echo "1 passed, 0 failed"
