#!/usr/bin/env bash
# The program's command line: --help and --version, and too many paths.
# Usage: command_line_test.sh path/to/orvane
set -euo pipefail
program=$(realpath "$1")
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*"; exit 1; }

help=$("$program" --help)
[[ "$help" == *"Usage: "*" [options] [FILE|FOLDER]"* ]] || fail "--help: $help"
[[ "$help" == *"--version"* ]] || fail "--help lacks --version: $help"
echo "ok: --help"

version=$("$program" --version)
[[ "$version" == "orvane "[0-9]*.[0-9]*.[0-9]* ]] || fail "--version: $version"
echo "ok: --version"

status=0
"$program" a.scr b.scr 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "two paths: exit status $status"
echo "ok: two paths are refused"
echo "1 passed, 0 failed"
