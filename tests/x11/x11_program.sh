# Starting, finding and closing the real program on an X server, for the
# tests that drive it there. Sourced first thing, as
#   source x11_program.sh SCREEN "$@"
# with the caller's arguments (the program first): it runs the caller again
# inside a new X server whose screen is SCREEN (e.g. 1024x768x24), then sets
# `program`, `launcher` (an array: ORVANE_X11_LAUNCHER, a command that runs
# the program, e.g. wine) and `work` (a folder removed at exit, holding the
# program's settings and its errors, in stderr). The caller may set
# `expected_size` (the window's "WIDTH x HEIGHT" on the X server).
# ORVANE_X11_WINDOW_MANAGER: a window manager to run first, as on a desktop.
# (Wine waits up to 2 s for one to confirm that a window is shown before it
# hides the window; with none, every window it closes takes that long.)
x_screen=$1
shift
program=$(realpath "$1")
launcher=(${ORVANE_X11_LAUNCHER:-})

if [[ -z "${ORVANE_IN_X:-}" ]]; then
    export ORVANE_IN_X=1
    unset QT_QPA_PLATFORM
    # -noreset: the server would otherwise reset when the first program's
    # window closes, and the second program could find no server to reach.
    exec xvfb-run -a -s "-screen 0 $x_screen -noreset" "$0" "$@"
fi

work=$(mktemp -d)
pid=  # no program yet: the trap must not stop on an unset name
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
# Choices the program saves go here, not to the user's own settings, and so
# do the thumbnailer entry and thumbnails that a change of choice touches.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache

if [[ -n "${ORVANE_X11_WINDOW_MANAGER:-}" ]]; then
    "$ORVANE_X11_WINDOW_MANAGER" >/dev/null 2>&1 &  # ends with the X server
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi

fail() {  # message
    echo "FAIL: $*"
    cat "$work/stderr"
    exit 1
}

start() {  # [argument]: starts the program, sets pid, window and its X, Y, WIDTH, HEIGHT
    "${launcher[@]}" "$program" "$@" 2>"$work/stderr" &
    pid=$!
    window=
    # Under Wine, a new prefix's first window waits a minute or so for Wine
    # to set itself up.
    local tries=300
    [[ ${#launcher[@]} -gt 0 ]] && tries=1800
    for _ in $(seq "$tries"); do
        window=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n 1) || true
        [[ -n "$window" ]] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no window named Orvane"
    # On the screen, as xwininfo gives it (xdotool counts a window manager's
    # frame twice).
    local info
    info=$(xwininfo -id "$window")
    X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
    [[ -z "${expected_size:-}" || "$WIDTH x $HEIGHT" == "$expected_size" ]] || fail "window is $WIDTH x $HEIGHT"
    xdotool windowfocus --sync "$window"
}

close() {  # as a window manager closes a window (WM_DELETE_WINDOW); the program must end cleanly
    /usr/bin/python3 - "$window" <<'PYTHON'
import sys
from Xlib import X, display, protocol
d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0])))
d.flush()
PYTHON
    local asked=$EPOCHREALTIME
    # A deadline in time, not in turns of the loop: on a loaded machine the
    # program's exit and each turn take longer alike.
    local deadline=$((SECONDS + 60))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
        sleep 0.01
    done
    if kill -0 "$pid" 2>/dev/null; then
        # Where it stands, for whoever reads the failure.
        ps -L -o tid,stat,wchan:32,comm -p "$pid" || true
        command -v gdb >/dev/null && timeout 60 gdb -batch -p "$pid" -ex "thread apply all bt" 2>&1 | grep -E "^(Thread|#)" || true
        fail "the program did not end within 60 s of its window being closed"
    fi
    local ended=$EPOCHREALTIME status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "the program exited with status $status"
    local took=$(( (${ended/./} - ${asked/./}) / 1000 ))
    echo "ok: closing the window ends the program cleanly ($took ms)"
    # On a desktop a closed window is gone at once: a close that waits out
    # some time limit (for threads, or for a window manager) is a fault.
    [[ -z "${ORVANE_X11_WINDOW_MANAGER:-}" ]] || (( took < 1000 )) || fail "closing took $took ms"
}
