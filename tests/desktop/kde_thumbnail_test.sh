#!/usr/bin/env bash
# The KDE thumbnail plugin as KDE meets it: the KDE package's files
# installed into a temporary prefix, whose Qt plugin folder is the only one
# added to the system's, a data folder holding only the system's file types
# and ours, and a home, settings and session bus of its own, in which
# kde_thumbnail_test asks KIO for previews.
# Usage: kde_thumbnail_test.sh build-dir source-dir path/to/kde_thumbnail_test qt-plugin-dir [configuration]
#   qt-plugin-dir: Qt's plugin folder relative to the prefix (lib/<triplet>/qt5/plugins)
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
program=$(realpath "$3")
plugins_in_prefix=$4
config=${5:-Release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --config "$config" --component kde_thumbnailer --prefix "$prefix" >/dev/null
plugins=$prefix/$plugins_in_prefix
[[ -f "$plugins/kf5/thumbcreator/orvanethumbnail.so" ]] ||
    fail "the plugin is not installed in $plugins/kf5/thumbcreator"

mkdir -p "$work/data/mime/packages" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp /usr/share/mime/packages/freedesktop.org.xml "$build/org.orvane.Orvane.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >/dev/null 2>&1 || fail "update-mime-database"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
    XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=$work/data XDG_RUNTIME_DIR=$work/runtime \
    QT_PLUGIN_PATH=$plugins QT_QPA_PLATFORM=offscreen
# KIO starts its workers itself, as KDE's own tests have it, rather than
# asking a desktop's klauncher, which would start them in its own
# environment; the private bus keeps the rest away from a desktop too.
export KDE_FORK_SLAVES=yes
dbus-run-session -- "$program"
