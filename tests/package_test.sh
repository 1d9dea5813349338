#!/usr/bin/env bash
# Builds the Debian package and checks its control fields and contents, its
# desktop entry and AppStream data, and that lintian finds nothing to warn of.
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
            ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg \
            ./usr/share/doc/orvane/copyright ./usr/share/doc/orvane/changelog.gz ./usr/share/man/man1/orvane.1.gz \
            ./usr/bin/orvane-convert ./usr/share/man/man1/orvane-convert.1.gz \
            ./usr/bin/orvane-thumbnailer ./usr/share/man/man1/orvane-thumbnailer.1.gz \
            ./usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-zx-spectrum-screen.so \
            ./usr/share/thumbnailers/$id.thumbnailer ./usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/qt6/plugins/imageformats/liborvane_scr.so; do
    grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" || fail "AppStream metadata"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    man --warnings -l -Tutf8 "$page" 2>"$work/man.log" >/dev/null
    [[ ! -s "$work/man.log" ]] || { cat "$work/man.log"; fail "$(basename "$page") has faults"; }
done
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }

# dpkg would accept it here: its dependencies are met on this machine.
if [[ $(id -u) -eq 0 ]]; then
    dpkg --dry-run -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg refuses the package"; }
fi
echo "1 passed, 0 failed"
