# Starting, finding and closing the real program on an X server, for the
# tests that drive it there. Sourced; the caller sets `program`, `launcher`
# (an array: a command that runs the program, e.g. wine), `work` (a folder
# whose file stderr takes the program's errors) and may set `expected_size`
# (the window's "WIDTH x HEIGHT" on the X server).
pid=  # no program yet: a trap must not stop on an unset name

fail() {  # message
    echo "FAIL: $*"
    cat "$work/stderr"
    exit 1
}

start() {  # [argument]: starts the program, sets pid, window, X, Y, WIDTH, HEIGHT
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
    eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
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
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window was closed"
    local status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "the program exited with status $status"
    echo "ok: closing the window ends the program cleanly"
}
