#!/usr/bin/env bash
# The program's command line: --help and --version, the run's choices, and
# too many paths or a choice it does not know.
# Usage: command_line_test.sh path/to/orvane
set -euo pipefail
program=$(realpath "$1")
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*"; exit 1; }

# Help and the version need no display: asked for over ssh or in a script
# with none, they print.
no_display=(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY)
help=$("${no_display[@]}" "$program" --help)
[[ "$help" == *"Usage: "*" [options] [FILE|FOLDER]"* ]] || fail "--help: $help"
for option in --version --colours --formats; do
    [[ "$help" == *"$option"* ]] || fail "--help lacks $option: $help"
done
echo "ok: --help"

version=$("${no_display[@]}" "$program" --version)
[[ "$version" == "orvane "[0-9]*.[0-9]*.[0-9]* ]] || fail "--version: $version"
echo "ok: --version"

# Without a display to open the window on: one line that says so, status 1
# (not Qt's abort).
for display in "" ":9931"; do
    status=0
    message=$("${no_display[@]}" ${display:+DISPLAY=$display} "$program" 2>&1 >/dev/null) || status=$?
    [[ $status -eq 1 ]] || fail "no display '$display': exit status $status: $message"
    [[ "$message" == *": no display found ("*"); orvane-convert converts screens without one" ]] ||
        fail "no display '$display': $message"
    [[ $(wc -l <<<"$message") -eq 1 ]] || fail "no display '$display': more than one line: $message"
done
echo "ok: no display"

status=0
"$program" a.scr b.scr 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "two paths: exit status $status"
echo "ok: two paths are refused"

for wrong in "--colours bright" "--formats some"; do
    status=0
    # shellcheck disable=SC2086  # the words are the arguments
    message=$("$program" $wrong 2>&1 >/dev/null) || status=$?
    [[ $status -eq 2 ]] || fail "$wrong: exit status $status"
    [[ -n "$message" ]] || fail "$wrong: no message"
done
status=0
"$program" --colours 2>/dev/null || status=$?
[[ $status -ne 0 ]] || fail "--colours without a value: exit status 0"
echo "ok: unknown choices are refused"
echo "1 passed, 0 failed"
