#!/usr/bin/env bash
# A slalom run skied in the real game from the start line to the finish: the panel counts the
# time during the run, the finish shows the "High Scores" box and writes the SS table to
# zindle.ini, and after a restart the next run finds the first one's result in the table. The
# box belongs to the game window: it is its transient and modal, ordinary tools find it by its
# title, the slope it uncovers when moved is painted again at once, and what is typed or
# clicked into the game window while it is up is not played after it closes.
#
# The run is skied with the game's own debug characters so that nothing depends on the random
# slope: paused with F3, the world moves only when "t" steps it once; "X" and "y" carry the
# player 2 pixels left and down between steps.
here=$(dirname "$0")
source "$here/xsession.sh"

x_start wm
profile="$XDG_CONFIG_HOME/zindle.ini"

# A box that has been answered is hidden, kept until the next one is made.
box_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
box_gone() { [ -z "$(box_id "$1")" ]; }

# Answers the High Scores box with Return; true once it has gone.
box_closed_by_return() { # box
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool key --window "$1" Return
    within 50 box_gone "High Scores"
}

# The box of a finished run, with the game still paused under it: its ownership, then a move
# that uncovers the slope, then input to the game window that must come to nothing.
box_checks() { # game window, box
    local id=$1 box=$2
    check "the box is transient for the game window" \
        bash -c "xprop -id $box WM_TRANSIENT_FOR | grep -qi 'window id # $(printf '0x%x' "$id")\$'"
    check "the box is modal" bash -c "xprop -id $box _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL"
    check "the box's title is its WM_NAME too" \
        bash -c "xprop -id $box WM_NAME | grep -qx 'WM_NAME(STRING) = \"High Scores\"'"

    local bx by bw bh
    read -r bx by bw bh < <(geometry "$box")
    xdotool windowmove "$box" 0 $((1024 - bh - 40))
    sleep 0.5
    shot box-moved
    # Typed and clicked into the game window while the box is up: F3 would resume, y would
    # carry the player down, a click would make it leap.
    xdotool key --window "$id" F3
    typed "$id" y 20
    read -r gx gy gw gh < <(geometry "$id")
    xdotool mousemove $((gx + gw - 100)) $((gy + gh / 2)) click 1
    # The pointer leaves the game window again, or its place there would steer the figure
    # once the game has the input back, as a pointer move does.
    xdotool mousemove 2 2
    sleep 0.3
    check "Return closes the box" box_closed_by_return "$box"
    check "an answered box leaves no window behind: the game's class finds the game alone" \
        within 30 bash -c "[ \"\$(xdotool search --class VokMain)\" = $id ]"
    sleep 0.5
    shot box-closed
    check "input to the game window while the box was up is not played: still paused" \
        title_is "$id" "Vok Paused ... Press F3 to continue"
    figure "$id" box-closed
    local area="${bw}x${bh}+${bx}+${by}" vacated covered
    vacated=$(compare -metric AE -crop "$area" "$artefacts/box-moved.png" "$artefacts/box-closed.png" null: 2>&1 | cut -d' ' -f1)
    covered=$(compare -metric AE -crop "$area" "$artefacts/first-high-scores.png" "$artefacts/box-closed.png" null: 2>&1 | cut -d' ' -f1)
    check "the slope the moved box uncovered is painted again ($vacated pixels differ from the slope after the box; $covered where the box stood)" \
        test "$vacated" -lt $((bw * bh / 100)) -a "$covered" -gt $((bw * bh / 50))
}

typed() { # window, character, how many times
    xdotool type --window "$1" --delay 1 "$(printf "$2%.0s" $(seq "$3"))"
}

step() { xdotool type --window "$1" t; }

# The first line of the status panel (the run time), cut from a screenshot: the panel sits in
# the top right corner of the window's client area.
time_line() { # screenshot name, window
    local cx cy cw
    read -r cx cy cw _ < <(geometry "$2")
    convert "$artefacts/$1.png" -crop "150x18+$((cx + cw - 150))+$((cy + 2))" +repage "$artefacts/$1-time.png"
}

slalom_table() { sed -n 's/^SS=//p' "$profile" 2>/dev/null; }

# The figure cut from a screenshot: it stands at the view origin, halfway across and a third
# down the client area.
figure() { # window, screenshot name
    local cx cy cw ch
    read -r cx cy cw ch < <(geometry "$1")
    convert "$artefacts/$2.png" -crop "48x48+$((cx + cw / 2 - 24))+$((cy + ch / 3 - 44))" +repage \
        "$artefacts/$2-figure.png"
}
same_figure() {
    [ "$(compare -metric AE "$artefacts/$1-figure.png" "$artefacts/$2-figure.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]
}

# After the box the game takes input again: F3 resumes, the slope moves under the figure, F3
# pauses once more.
plays_on_after_box() { # game window, name
    local id=$1
    check "$2: after the box F3 resumes the game" bash -c "xdotool key --window $id F3; exit 0"
    check "$2: the title says it runs" title_becomes "$id" Vokmar
    shot "$2-resumed-a"
    sleep 1
    shot "$2-resumed-b"
    local moved
    moved=$(compare -metric AE "$artefacts/$2-resumed-a.png" "$artefacts/$2-resumed-b.png" null: 2>&1 | cut -d' ' -f1)
    check "$2: the slope moves again ($moved pixels changed in a second)" test "$moved" -gt 1000
    xdotool key --window "$id" F3
    check "$2: F3 pauses again" title_becomes "$id" "Vok Paused ... Press F3 to continue"
}

# One slalom run in a freshly started game; $1 names its screenshots.
ski_slalom() {
    local id box
    id=$(window_wait Vokmar) || { fail "$1: the game window appears"; return 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null
    sleep 1
    xdotool key --window "$id" F3
    title_becomes "$id" "Vok Paused ... Press F3 to continue" || { fail "$1: F3 pauses"; return 1; }

    # From (0, 0) to x -448, inside the entry window -576..-320, and just above the start
    # line y 640; facing downhill, a dozen steps take the player across it.
    typed "$id" X 224
    typed "$id" y 310
    xdotool key --window "$id" Down
    for _ in $(seq 12); do step "$id"; sleep 0.05; done

    # The panel refreshes its values when more than 327 ms have passed since the last time.
    sleep 0.5
    step "$id"
    sleep 0.3
    shot "$1-running-a"
    sleep 1
    step "$id"
    sleep 0.3
    shot "$1-running-b"
    time_line "$1-running-a" "$id"
    time_line "$1-running-b" "$id"
    local changed
    changed=$(compare -metric AE "$artefacts/$1-running-a-time.png" "$artefacts/$1-running-b-time.png" null: 2>&1 | cut -d' ' -f1)
    check "$1: the panel's time counts during the run ($changed pixels changed)" test "$changed" -gt 0

    # Far down the course at once (the finish line is y 8640), then step by step across it;
    # in the second run with Return held down meanwhile, as a player may hold it.
    typed "$id" y 3900
    [ "$1" = second ] && xdotool keydown Return
    for _ in $(seq 60); do
        box=$(box_id "High Scores")
        [ -n "$box" ] && break
        [ -n "$(box_id "Assertion Failed")" ] && break
        step "$id"
        sleep 0.15
    done
    check "$1: no internal check failed" test -z "$(box_id "Assertion Failed")"
    [ -n "$box" ] || { fail "$1: the finish shows the High Scores box"; return 1; }
    pass "$1: the finish shows the High Scores box"
    sleep 0.3
    shot "$1-high-scores"
    if [ "$1" = first ]; then
        box_checks "$id" "$box"
    else
        # Return, held since before the box came up, is let go: that chooses nothing, nor
        # did its repeats; Esc then answers.
        sleep 0.5
        xdotool keyup Return
        sleep 0.5
        check "$1: letting go of a key held from before the box chooses nothing" \
            test -n "$(box_id "High Scores")"
        xdotool windowactivate --sync "$box" 2>/dev/null
        xdotool key --window "$box" Escape
        check "$1: Esc closes the box" within 50 box_gone "High Scores"
        sleep 0.5
        shot "$1-box-closed"
        figure "$id" "$1-box-closed"
    fi
    plays_on_after_box "$id" "$1"

    wmctrl -ic "$id"
    if process_ends "$game_pid" 10; then
        check "$1: the game ends with status 0 (got $exit_status)" test "$exit_status" -eq 0
    else
        fail "$1: closing the window ends the game"
    fi
}

game_start
ski_slalom first
first=$(slalom_table)
check "the slalom table holds the run's time ('$first')" bash -c "[[ '$first' =~ ^-[0-9]+\ \$ ]]"

game_start
ski_slalom second
second=$(slalom_table)
check "after a restart the table holds both runs ('$second')" \
    bash -c "[[ '$second' =~ ^-[0-9]+\ -[0-9]+\ \$ ]]"
# The second run is the first one again, without input to the game window while its box was
# up. The tick that finished the run goes on after the box, so the figure may have changed its
# pose then; a click played after the box would make it leap, a key turn it.
check "no click or key given to the game window while the box was up is played after it" \
    same_figure box-closed second-box-closed
has_entry() { local v; for v in $1; do [ "$v" = "$2" ] && return 0; done; return 1; }
check "the first run's result is still in it" has_entry "$second" "${first% }"
finish
