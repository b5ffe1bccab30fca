#!/usr/bin/env bash
# Closing the game, the ways a player and a desktop do it, with every CPU busy so that the
# game's threads and the X server's answers interleave in as many orders as they can: through
# the window manager (its close request) many times over, each after a little play, and with
# the window destroyed from outside. Every time the game must end by itself with status 0.
here=$(dirname "$0")
source "$here/xsession.sh"

CLOSES=20
DEADLINE=$((SECONDS + 240)) # well inside the test's own limit, to report what was seen

# One busy loop per CPU, each bounded in time should the test itself be killed.
for _ in $(seq "$(nproc)"); do
    timeout 300 bash -c 'while :; do :; done' &
    pids+=($!)
done

x_start wm

# Starts the game, plays a moment (skiing down, so that sounds start and stop and the tick
# runs), then closes it with the command given; the game's exit status in exit_status, or
# "none" when it did not end in time.
close_once() { # close command... (the window id is appended)
    exit_status=none
    game_start
    local id
    id=$(window_wait Vokmar) || return 1
    xdotool windowactivate --sync "$id" 2>/dev/null
    xdotool key --window "$id" Down
    sleep "0.$((RANDOM % 8))"
    "$@" "$id" 2>/dev/null
    process_ends "$game_pid" 20 || { kill "$game_pid"; wait "$game_pid"; return 1; }
}

# Closes the game that many times with the command given, while the deadline allows; how
# many ended and how many of those with status 0 in `ended` and `clean`, each other end
# reported with the game's last words.
closes() { # times, close command...
    local times=$1 i
    shift
    ended=0 clean=0
    for i in $(seq "$times"); do
        [ "$SECONDS" -lt "$DEADLINE" ] || break
        close_once "$@"
        ended=$((ended + 1))
        if [ "$exit_status" = 0 ]; then
            clean=$((clean + 1))
        else
            echo "$* $i: status $exit_status"; tail -n 12 "$work/game.log"
        fi
    done
}

closes "$CLOSES" wmctrl -ic
check "closing through the window manager ends the game with status 0 ($clean of $ended, $CLOSES asked)" \
    test "$clean" -eq "$CLOSES"
closes 5 xdotool windowclose
check "a window destroyed from outside ends the game with status 0 ($clean of $ended)" \
    test "$clean" -eq 5
finish
