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

ended=0 clean=0
for i in $(seq "$CLOSES"); do
    [ "$SECONDS" -lt "$DEADLINE" ] || break
    close_once wmctrl -ic
    ended=$((ended + 1))
    if [ "$exit_status" = 0 ]; then
        clean=$((clean + 1))
    else
        echo "close $i: status $exit_status"; tail -n 12 "$work/game.log"
    fi
done
check "closing through the window manager ends the game with status 0 ($clean of $ended, $CLOSES asked)" \
    test "$clean" -eq "$CLOSES"

ended=0 clean=0
for i in 1 2 3 4 5; do
    [ "$SECONDS" -lt "$DEADLINE" ] || break
    close_once xdotool windowclose
    ended=$((ended + 1))
    if [ "$exit_status" = 0 ]; then
        clean=$((clean + 1))
    else
        echo "destroy $i: status $exit_status"; tail -n 12 "$work/game.log"
    fi
done
check "a window destroyed from outside ends the game with status 0 ($clean of $ended)" \
    test "$clean" -eq 5
finish
