#!/usr/bin/env bash
# Racing the best run in the real game: a slalom finished with real keys is saved as the run's
# best; skied again, the rival stands where the recording says, in its own look (every other
# pixel of the figure in grey, on the snow only), at scale 1 and at scale 2; g hides it and
# brings it back, remembered in the profile; and against a recording made 0.42 s faster at
# every gate and 1.10 s slower at the finish, the panel's gap turns red after the first gate
# and green at the finish.
#
# The runs are skied as in slalom_run.sh with the debug characters, so nothing depends on the
# random slope: paused with F3, the world moves only when "t" steps it; "X" and "y" carry the
# player 2 game pixels left and down between steps. The second run is the first one with the
# player carried 30 nudges (60 game pixels) to the left once the run has begun: the camera
# follows the player, so the rival shows 60 game pixels right of the player's figure, which
# has the rival's sprite since the steps are the same. (The player is carried there before the
# start: the first run was carried far down the course a few steps after it, so only its first
# frames show near the start line.)
here=$(dirname "$0")
source "$here/xsession.sh"

run_file="$HOME/.local/share/vokmar/slalom.run"
profile="$XDG_CONFIG_HOME/zindle.ini"
RIVAL_GREY=808080

box_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
box_gone() { [ -z "$(box_id "$1")" ]; }
typed() { xdotool type --window "$1" --delay 1 "$(printf "$2%.0s" $(seq "$3"))"; }
step() { xdotool type --window "$1" t; }
steps() { local i; for ((i = 0; i < $2; i++)); do step "$1"; sleep 0.05; done; }

# The pixels of a box of a screenshot, one "x y RRGGBB r g b" line each (the colour in hex,
# then in decimal), in the box's coordinates.
listing() { # picture box(WxH+X+Y)
    convert "$1" -crop "$2" +repage -depth 8 txt:- |
        awk 'NR > 1 { split($1, c, /[,:]/); gsub(/[()]/, "", $2); split($2, v, ","); print c[1], c[2], toupper(substr($3, 2)), v[1], v[2], v[3] }'
}

# The rival as two shots tell it, one with it and one without: of the pixels that differ,
# how many; how many are grey in the first and white in the second; how many break the
# pattern of every other game pixel; and how many have, `shift` screen pixels to their left
# in the second shot, a pixel of the player's figure.
rival_pixels() { # with.png without.png box scale shift
    paste -d' ' <(listing "$1" "$3") <(listing "$2" "$3") | awk -v n="$4" -v shift="$5" -v grey="$RIVAL_GREY" '
        { key = $1 " " $2; without[key] = $9; if ($3 != $9) with[key] = $3 }
        END {
            count = 0; look = 0; even = 0; odd = 0; figure = 0
            for (k in with) {
                split(k, p, " "); count++
                if (with[k] == grey && without[k] == "FFFFFF") look++
                if ((int(p[1] / n) + int(p[2] / n)) % 2) odd++; else even++
                left = (p[1] - shift) " " p[2]
                if ((left in without) && without[left] != "FFFFFF") figure++
            }
            print count, look, (even < odd ? even : odd), figure
        }'
}

# How many pixels of the panel's last line (the gap) are red, and how many green.
gap_colours() { # picture
    local cx cy cw
    read -r cx cy cw _ < <(geometry "$id")
    listing "$1" "$((panel_w - 2))x${line_h}+$((cx + cw - panel_w + 1))+$((cy + panel_h - 3 - line_h))" |
        awk '{ r = $4; g = $5; b = $6
               if (r > g + 80 && r > b + 80) red++; if (g > r + 60 && g > b + 60) green++ }
             END { print red + 0, green + 0 }'
}

# Starts the game, pauses it and brings the player to the start line: X from 0 to -448 inside
# the run's window (and `aside` nudges further), y to just above the start line, facing down;
# a dozen steps then take it across. Sets id.
to_the_start() { # [aside]
    local aside=${1:-0}
    game_start
    id=$(window_wait Vokmar) || { fail "the game window appears"; finish; }
    xdotool windowactivate --sync "$id" 2>/dev/null
    sleep 1
    xdotool key --window "$id" F3
    title_becomes "$id" "Vok Paused ... Press F3 to continue" || { fail "F3 pauses"; finish; }
    typed "$id" X $((224 + aside))
    typed "$id" y 310
    xdotool key --window "$id" Down
    steps "$id" 12
}

# Far down the course at once (the finish line is y 8640), then step by step across it; the
# High Scores box in box, answered after the caller has looked.
to_the_finish() { # name of the shot with the box up
    typed "$id" y 3900
    local i
    for ((i = 0; i < 60; i++)); do
        box=$(box_id "High Scores")
        [ -n "$box" ] && break
        step "$id"
        sleep 0.15
        if [ "$i" -eq 8 ]; then sleep 0.5; step "$id"; sleep 0.3; shot "$1-gate"; fi
    done
    [ -n "$box" ] || { fail "$1: the finish shows the High Scores box"; return 1; }
    sleep 0.3
    shot "$1-finish"
}

close_box_and_game() {
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return
    within 50 box_gone "High Scores" || fail "Return closes the box"
    wmctrl -ic "$id"
    process_ends "$game_pid" 10 || fail "closing the window ends the game"
}

# The second run at scale n: 60 game pixels left of the first one's line across the start,
# and the shots with the rival and without it (g), and with it again. The first run was
# carried far down the course a few steps after its start, so its first frames are those that
# show beside the player at the start.
rival_look() { # scale label
    local n=$1 label=$2 cx cy cw ch fx fy
    to_the_start 30
    sleep 0.5
    shot "$label-with"
    xdotool key --window "$id" g
    sleep 0.5
    shot "$label-without"
    check "$label: g is remembered in the profile" grep -qx 'Rival=0' "$profile"
    xdotool key --window "$id" g
    sleep 0.5
    shot "$label-again"
    check "$label: g again is remembered too" grep -qx 'Rival=1' "$profile"

    read -r cx cy cw ch < <(geometry "$id")
    fx=$((n * (cw / n / 2))) fy=$((n * (ch / n / 3)))
    # From 40 game pixels left of the feet to 100 right of them, 70 above to 10 below.
    local box="$((140 * n))x$((80 * n))+$((cx + fx - 40 * n))+$((cy + fy - 70 * n))"
    local count look broken figure
    read -r count look broken figure < <(rival_pixels "$artefacts/$label-with.png" \
        "$artefacts/$label-without.png" "$box" "$n" $((60 * n)))
    check "$label: the rival shows ($count pixels differ without it)" test "$count" -gt $((30 * n * n))
    check "$label: all of them grey on the snow ($look of $count)" test "$look" -eq "$count"
    check "$label: every other game pixel of the figure left out ($broken break the pattern)" \
        test "$broken" -eq 0
    check "$label: where the recording says, 60 game pixels right of the player's own figure ($figure of $count)" \
        test "$figure" -eq "$count"
    local back
    back=$(compare -metric AE -crop "$box" "$artefacts/$label-with.png" "$artefacts/$label-again.png" null: 2>&1 | cut -d' ' -f1)
    check "$label: g brings it back as it was ($back pixels differ)" test "$back" -eq 0
}

# ---- At scale 1 ----
x_start wm
to_the_start
check "no best yet: the game says so once" \
    bash -c "[ \"\$(grep -c 'no rival for the slalom run' '$work/game.log')\" -eq 1 ]"
to_the_finish first && close_box_and_game
check "the finished run is saved as the slalom's best" \
    bash -c "head -n 2 '$run_file' | tr '\n' ' ' | grep -qx 'vokmar-run 1 run slalom '"
time_line=$(sed -n 3p "$run_file")
check "its header holds the run's time, as the table does ($time_line)" \
    bash -c "grep -q \"^SS=-${time_line#time } \" '$profile'"

rival_look 1 scale1
wmctrl -ic "$id"
process_ends "$game_pid" 10 || fail "closing the window ends the game"

# A known rival: 0.42 s faster at every gate, 1.10 s slower at the finish, than this very run
# skied again.
awk '/^time / { print "time", $2 + 1100; next }
     /^gates / { print; gates = $2; next }
     gates > 0 { print $1 - 420; gates--; next }
     { print }' "$run_file" >"$work/known.run"
cp "$work/known.run" "$run_file"

# The panel at scale 1: its frame's width along the client area's top row and its height along
# its right column; the gap is its last line, a fifth of the inside.
to_the_start
shot panel
read -r cx cy cw _ < <(geometry "$id")
panel_w=$(listing "$artefacts/panel.png" "400x1+$((cx + cw - 400))+$cy" |
    awk '$3 == "000000" { print 400 - $1; exit }')
panel_h=$(listing "$artefacts/panel.png" "1x300+$((cx + cw - 1))+$cy" |
    awk '$3 == "000000" { last = $2 } END { print last + 1 }')
line_h=$(((panel_h - 4) / 5))
check "the panel is there (${panel_w:-?} x ${panel_h:-?})" test "${panel_w:-0}" -gt 40 -a "${panel_h:-0}" -gt 40
to_the_finish known
read -r red green < <(gap_colours "$artefacts/known-gate.png")
check "behind the known rival after a gate: the gap is red ($red red, $green green pixels)" \
    test "$red" -gt 10 -a "$green" -eq 0
read -r red green < <(gap_colours "$artefacts/known-finish.png")
check "ahead of it at the finish: the gap is green ($red red, $green green pixels)" \
    test "$green" -gt 10 -a "$red" -eq 0
close_box_and_game

# ---- At scale 2, on a screen of 2160 lines ----
cp "$work/known.run" "$run_file"
x_start wm 3840x2160
rival_look 2 scale2
wmctrl -ic "$id"
process_ends "$game_pid" 10 || fail "closing the window ends the game"
finish
