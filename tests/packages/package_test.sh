#!/usr/bin/env bash
# Builds the Debian packages and checks each one's control fields and
# contents, that the viewer pulls in no other toolkit and no plugin pulls
# in the viewer, the desktop entry and AppStream data, and that lintian
# finds nothing to warn of in any of them. A build against Qt 5 makes the
# Qt 5 plugin's package, and the KDE thumbnail plugin's where it is built.
# Usage: package_test.sh build-dir [configuration [qt-major-version [multiarch-triple]]]
# (the triple of a cross build's architecture; by default the machine's)
set -euo pipefail
build=$(realpath "$1")
config=${2:-Release}
qt=${3:-6}
id=org.orvane.Orvane
multiarch=${4:-$(dpkg-architecture -qDEB_HOST_MULTIARCH)}
debian_architecture=$(dpkg-architecture -t "$multiarch" -qDEB_HOST_ARCH 2>/dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB -C "$config" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }

# package | architecture | must depend on | must not depend on | files it holds
qt5_packages=(
    "orvane-qt5-image-plugin|any|libqt5gui5 libqt5core5a orvane-common|orvane libqt5widgets5 libqt6core6 libqt6gui6 libgdk-pixbuf-2.0-0|
     ./usr/lib/$multiarch/qt5/plugins/imageformats/liborvane_scr.so"
)
packages=(
    "orvane|any|libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-qpa-plugins orvane-common|libgdk-pixbuf-2.0-0 libqt5core5a|
     ./usr/bin/orvane ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml
     ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg
     ./usr/share/man/man1/orvane.1.gz ./usr/bin/orvane-convert ./usr/share/man/man1/orvane-convert.1.gz
     ./usr/bin/orvane-thumbnailer ./usr/share/man/man1/orvane-thumbnailer.1.gz ./usr/share/thumbnailers/$id.thumbnailer"
    "orvane-common|all||orvane|./usr/share/mime/packages/$id.xml"
    "orvane-qt6-image-plugin|any|libqt6gui6 orvane-common|orvane libqt6widgets6 libqt5core5a libgdk-pixbuf-2.0-0|
     ./usr/lib/$multiarch/qt6/plugins/imageformats/liborvane_scr.so"
    "orvane-gdk-pixbuf-loader|any|libgdk-pixbuf-2.0-0 orvane-common|orvane libqt6core6 libqt6gui6|
     ./usr/lib/$multiarch/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-zx-spectrum-screen.so"
)
# Where KIO's development files were, the KDE thumbnail plugin, which KIO's
# thumbnail worker (kio-extras) loads: in the folder of the system's own.
kde_plugin=./usr/lib/$multiarch/qt5/plugins/kf5/thumbcreator/orvanethumbnail.so
if [[ -e "$build/plugins/$config/kf5/thumbcreator/orvanethumbnail.so" ]]; then
    qt5_packages+=(
        "orvane-kde-thumbnailer|any|libkf5kiogui5 libkf5coreaddons5 libqt5gui5 libqt5core5a kio-extras orvane-common|
         orvane libqt5widgets5 libkf5kiowidgets5 libqt6core6 libqt6gui6 libgdk-pixbuf-2.0-0|$kde_plugin"
    )
    system_plugin=$(dpkg -L kio-extras | grep -m1 '/kf5/thumbcreator/imagethumbnail\.so$')
    [[ "$(dirname "$system_plugin")" == "$(dirname "${kde_plugin#.}")" ]] ||
        fail "KIO's thumbnail plugins are in $(dirname "$system_plugin"), ours in $(dirname "${kde_plugin#.}")"
fi
[[ $qt == 5 ]] && packages=("${qt5_packages[@]}")
depends_on() {  # depends-field package
    [[ ", $1," == *", $2"[\ ,]* ]]
}
debs=()
for entry in "${packages[@]}"; do
    IFS='|' read -r package architecture wanted unwanted files <<<"$(tr '\n' ' ' <<<"$entry")"
    deb=$(ls "$work/${package}_"*.deb 2>/dev/null) || fail "no package $package: $(ls "$work")"
    debs+=("$deb")
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ "$(field Package)" == "$package" ]] || fail "Package is $(field Package)"
    if [[ $architecture == all ]]; then
        [[ "$(field Architecture)" == all ]] || fail "$package: Architecture $(field Architecture)"
    else
        [[ "$(field Architecture)" == "$debian_architecture" ]] || fail "$package: Architecture $(field Architecture)"
    fi
    depends=$(field Depends)
    for dependency in $wanted; do
        depends_on "$depends" "$dependency" || fail "$package: Depends lacks $dependency: $depends"
    done
    for dependency in $unwanted; do
        ! depends_on "$depends" "$dependency" || fail "$package: Depends on $dependency: $depends"
    done
    # Whole output first: grep -q stopping early would break the pipe under pipefail.
    [[ "$(field Description)" == *"ZX Spectrum screen file"* ]] || fail "$package: Description"
    dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
    for file in $files ./usr/share/doc/"$package"/copyright ./usr/share/doc/"$package"/changelog.gz; do
        grep -qx "$file" "$work/contents" || fail "$package lacks $file"
    done
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian: $package"; }
    echo "ok: $package: $(field Architecture), Depends: $depends"
done
(( ${#debs[@]} == $(ls "$work"/*.deb | wc -l) )) || fail "packages not checked here: $(ls "$work")"
if [[ $qt == 5 ]]; then
    # orvane-common, which it depends on, comes from the build against Qt 6.
    echo "${#debs[@]} passed, 0 failed"
    exit 0
fi

# The viewer names every plugin, for whoever looks, and pulls in none.
suggests=$(dpkg-deb -f "$work/orvane_"*.deb Suggests)
for plugin in orvane-qt6-image-plugin orvane-qt5-image-plugin orvane-gdk-pixbuf-loader orvane-kde-thumbnailer; do
    depends_on "$suggests" "$plugin" || fail "orvane: Suggests lacks $plugin: $suggests"
done
dpkg-deb -x "$work/orvane_"*.deb "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" || fail "AppStream metadata"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    man --warnings -l -Tutf8 "$page" 2>"$work/man.log" >/dev/null
    [[ ! -s "$work/man.log" ]] || { cat "$work/man.log"; fail "$(basename "$page") has faults"; }
done
# Each page's description starts with what --help says first, and the
# page names the other programs.
declare -A summary=([orvane]="Shows ZX Spectrum screen files" [orvane-convert]="Write ZX Spectrum screen files"
                    [orvane-thumbnailer]="Write a thumbnail of the ZX Spectrum screen file")
for program in orvane orvane-convert orvane-thumbnailer; do
    text=$(man -l -Tutf8 "$work/root/usr/share/man/man1/$program.1.gz" 2>/dev/null | sed 's/.\x08//g' | tr -s ' ')
    first=$(sed -n '/^DESCRIPTION/{n;p;q}' <<<"$text" | tr -s ' ' ' ' | sed 's/^ //')
    [[ "$first" == "${summary[$program]}"* ]] || fail "$program(1)'s description starts '$first'"
    [[ $(grep -c "${summary[$program]}" <<<"$text") -eq 1 ]] || fail "$program(1) says its summary twice"
    see_also=$(sed -n '/^SEE ALSO/,$p' <<<"$text")
    for other in orvane orvane-convert orvane-thumbnailer; do
        [[ $other == "$program" || "$see_also" == *"$other(1)"* ]] || fail "$program(1): SEE ALSO lacks $other(1)"
    done
    files=$(sed -n '/^FILES/,/^SEE ALSO/p' <<<"$text" | tr -s ' \n' '  ' | sed 's/‐ //g')  # words hyphenated at line ends whole again
    [[ "$files" != *"window of orvane(1), orvane-thumbnailer(1)"* ]] || fail "$program(1): FILES: $files"
done

# dpkg would accept them here: their dependencies are met on this machine.
if [[ $(id -u) -eq 0 ]]; then
    dpkg --dry-run -i "${debs[@]}" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg refuses the packages"; }
fi
# apt takes the viewer with the file type, as the README installs it; the
# viewer alone it cannot. Where they are the machine's own: a cross build's
# are for another machine, where orvane-common, for all architectures,
# counts as that machine's.
if [[ $(id -u) -eq 0 && "$debian_architecture" == "$(dpkg --print-architecture)" ]]; then
    apt-get install --simulate "$work"/orvane_*.deb "$work"/orvane-common_*.deb >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt refuses the viewer with the file type"; }
    ! apt-get install --simulate "$work"/orvane_*.deb >/dev/null 2>&1 || fail "apt takes the viewer without the file type"
fi
echo "${#debs[@]} passed, 0 failed"
