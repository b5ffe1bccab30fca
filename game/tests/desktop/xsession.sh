# Shared by the desktop tests: a private X server (and, on request, a window manager), a
# private runtime and config directory, and small assertions. Source it; call x_start.
set -u

game=${1:?usage: test.sh path/to/vokmar}
artefacts=${ARTEFACT_DIR:-$(dirname "$game")/desktop-artefacts}
mkdir -p "$artefacts"

work=$(mktemp -d /tmp/vokmar-desktop-XXXXXX)
chmod 700 "$work"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
export SDL_AUDIODRIVER=dummy

failures=0
pids=()

# A game caught in an endless loop never handles its TERM: what is still there after a few
# seconds is killed, so that the wait for it ends.
cleanup() {
    local p alive
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for _ in $(seq 50); do
        alive=""
        for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Every process below the given one.
descendants() { # pid
    local c
    for c in $(pgrep -P "$1"); do
        echo "$c"
        descendants "$c"
    done
}

# Under the test runner a desktop test has a time limit of its own, DESKTOP_TEST_DEADLINE
# seconds, a little inside the runner's: a game stuck in a loop, or a tool waiting on it
# forever, then ends the test with the lines it had printed and the game's output instead of
# a bare timeout. The test's shell is sent TERM, and so is every process below it, since the
# shell only turns to its trap once the command it waits for has ended.
if [ -n "${DESKTOP_TEST_DEADLINE:-}" ]; then
    test_shell=$$
    (
        trap 'kill $! 2>/dev/null; exit 0' TERM
        sleep "$DESKTOP_TEST_DEADLINE" &
        wait $!
        kill -TERM "$test_shell"
        kill -TERM $(descendants "$test_shell" | grep -vx "$BASHPID") 2>/dev/null
    ) &
    pids+=($!)
fi

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { # check "what" command...
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# Starts Xvfb on a free display, its screen 1280x1024 unless a size WIDTHxHEIGHT is given;
# with "wm", also a light window manager. A server started before keeps running.
x_start() { # [wm] [WIDTHxHEIGHT]
    local wm="" size=1280x1024 a
    for a in "$@"; do
        case $a in
        wm) wm=1 ;;
        *x*) size=$a ;;
        esac
    done
    exec 9<> <(:)
    Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    pids+=($xvfb_pid)
    local n=""
    read -r -t 10 n <&9 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$n"
    if [ -n "$wm" ]; then
        openbox >"$work/wm.log" 2>&1 &
        pids+=($!)
        sleep 0.5
    fi
}

# Starts the game in the background; its pid in game_pid.
game_start() {
    "$game" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
}

# Waits for a shown window named exactly $1; prints its id.
window_wait() {
    local id=""
    for _ in $(seq 100); do
        # Shown, not only made: a window manager ignores what is asked of a window before it
        # is mapped, so a close asked for then would never come.
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

geometry() { # window: x y width height of its client area
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# True once the command succeeds, trying it every tenth of a second for $1 tenths and once
# more at the end.
within() { # tenths, command...
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
    "$@"
}

# The smallest size the window manager was given, "WIDTH HEIGHT" inside the frame, and the
# frame's extents "LEFT RIGHT TOP BOTTOM".
minimum_size() { xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p'; }
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }

title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }

title_becomes() { within 50 title_is "$1" "$2"; } # window, title

# Waits up to $2 seconds for process $1 to end; its status in exit_status.
process_ends() {
    for _ in $(seq $(( $2 * 10 ))); do
        if ! kill -0 "$1" 2>/dev/null; then wait "$1"; exit_status=$?; return 0; fi
        sleep 0.1
    done
    return 1
}

shot() { import -window root "$artefacts/$1.png"; }

out_of_time() {
    fail "the test ends within its limit of $DESKTOP_TEST_DEADLINE s (stopped there)"
    finish
}
trap out_of_time TERM

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "game output:"; cat "$work/game.log"
        exit 1
    fi
    exit 0
}
