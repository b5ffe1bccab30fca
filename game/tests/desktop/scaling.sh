#!/usr/bin/env bash
# The game on a 3840 x 2160 screen: drawn at scale 2 by itself, each game pixel a square of four
# screen pixels (the figure covers four times the pixels it covers with Scale=1 in the profile,
# which forces scale 1), pointer positions divided by the scale, the panel at twice its size;
# desktop full screen with F11 and Alt+Enter and back; and scale 1 on a 1280 x 1024 screen.
here=$(dirname "$0")
source "$here/xsession.sh"

# The client area of the game's window as "x y width height", and the feet of the figure
# there: the view origin, halfway across and a third down the view, in screen pixels.
feet() { # width height scale
    echo $(($3 * ($1 / $3 / 2))) $(($3 * ($2 / $3 / 3)))
}
# Pixels other than white in a box of the screenshot.
ink() { # picture w h x y
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -fill black +opaque white \
        -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
# The x of the leftmost black pixel in one row of the screenshot, from x0 to x0 + w.
first_black() { # picture x0 y w
    convert "$1" -crop "${4}x1+${2}+${3}" +repage txt:- |
        awk -F'[,:]' '/#000000/ { print $1; exit }'
}
# The panel's frame: its width from the right edge of the client area, and how many rows of
# the frame's top edge are black across the panel's middle.
panel() { # picture x y width
    local left rows=0 r third=$(($4 * 2 / 3))
    # Only the right third is searched: a sprite touching the top row elsewhere is no frame.
    left=$(first_black "$1" "$(($2 + third))" "$3" "$(($4 - third))")
    [ -n "$left" ] && left=$((left + third))
    [ -n "$left" ] || { echo "0 0"; return; }
    for r in 0 1 2 3; do
        local mid=$(($2 + left + ($4 - left) / 2))
        [ "$(convert "$1" -crop "1x1+${mid}+$(($3 + r))" +repage -format '%[hex:p{0,0}]' info:)" = 000000 ] &&
            rows=$((rows + 1)) || break
    done
    echo $(($4 - left)) $rows
}
fullscreen() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
not_fullscreen() { ! fullscreen "$1"; }
geometry_is() { [ "$(geometry "$1")" = "$2" ]; } # window, "x y w h"
geometry_becomes() { within 50 geometry_is "$1" "$2"; }

# Starts the game with the profile given, waits for its window and a frame; id, X, Y, W, H.
start() { # profile text
    printf '%s' "$1" >"$XDG_CONFIG_HOME/zindle.ini"
    game_start
    id=$(window_wait Vokmar) || { fail "the window appears"; finish; }
    xdotool windowactivate --sync "$id" 2>/dev/null
    sleep 2
    read -r X Y W H < <(geometry "$id")
}
stop() {
    wmctrl -ic "$id"
    process_ends "$game_pid" 10 || fail "the game ends when closed"
}

x_start wm 3840x2160

# Scale 1 forced by the profile: the figure's pixels and the panel at their plain size.
start $'[Vok]\nSS=-61000 Ann\nScale=1\n'
shot scale1
read -r fx fy < <(feet "$W" "$H" 1)
one=$(ink "$artefacts/scale1.png" 48 48 $((X + fx - 24)) $((Y + fy - 44)))
read -r panel1 frame1 < <(panel "$artefacts/scale1.png" "$X" "$Y" "$W")
check "with Scale=1 the window follows the screen ($W x $H)" test "$W" -eq 2160
check "with Scale=1 the panel's frame is one pixel wide ($frame1)" test "$frame1" -eq 1
stop

# Automatic: scale 2 on 2160 lines.
start $'[Vok]\nSS=-61000 Ann\n'
shot scale2
read -r fx fy < <(feet "$W" "$H" 2)
two=$(ink "$artefacts/scale2.png" 96 96 $((X + fx - 48)) $((Y + fy - 88)))
check "the window is a whole number of game pixels ($W x $H)" test $((W % 2)) -eq 0 -a $((H % 2)) -eq 0
check "the figure covers four times the screen pixels ($one at scale 1, $two at scale 2)" \
    test "$one" -gt 100 -a "$two" -eq $((4 * one))
read -r panel2 frame2 < <(panel "$artefacts/scale2.png" "$X" "$Y" "$W")
check "the panel's frame is two pixels wide ($frame2)" test "$frame2" -eq 2
check "the panel is twice as wide ($panel1 at scale 1, $panel2 at scale 2)" \
    test $((panel2 * 10)) -ge $((panel1 * 18)) -a $((panel2 * 10)) -le $((panel1 * 22))
# The smallest window is the smallest in game pixels: 640 x 600 screen pixels with the frame.
read -r left right top bottom < <(frame_extents "$id")
min=$(minimum_size "$id")
check "at scale 2 the window manager knows the minimum size ($min, frame $left $right $top $bottom)" \
    test "$min" = "$((640 - left - right)) $((600 - top - bottom))"
convert "$artefacts/scale2.png" -crop "$((panel2 + 40))x300+$((X + W - panel2 - 40))+$Y" +repage \
    "$artefacts/panel2.png"

# The pointer: a screen pixel just left of the feet (above them) turns the figure to face left,
# the pixel under the feet already to face right, exactly as the keys for those poses do. Were
# positions not divided by 2, both would lie right of and below the feet in game pixels.
box() { # picture: the figure's box at scale 2
    convert "$1" -crop "96x96+$((X + fx - 48))+$((Y + fy - 88))" +repage "$2"
}
pointer_pose() { # screen x offset from the feet; picture name
    xdotool mousemove $((X + fx + $1 + 300)) $((Y + 40))
    sleep 0.3
    xdotool mousemove $((X + fx + $1)) $((Y + fy - 30))
    sleep 0.6
    shot "$2"
    box "$artefacts/$2.png" "$artefacts/$2-figure.png"
}
key_pose() { # key; picture name
    xdotool key --window "$id" "$1"
    sleep 0.6
    shot "$2"
    box "$artefacts/$2.png" "$artefacts/$2-figure.png"
}
same() { [ "$(compare -metric AE "$artefacts/$1-figure.png" "$artefacts/$2-figure.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }
differ() { ! same "$@"; }
pointer_pose -1 pointer_left
key_pose Home key_left
pointer_pose 0 pointer_right
key_pose Page_Up key_right
check "the pointer one screen pixel left of the feet faces the figure left, as Home does" same pointer_left key_left
check "the pointer at the feet faces it right, as Page Up does" same pointer_right key_right
check "left and right are told apart" differ pointer_left pointer_right

# Full screen: F11 takes the whole screen, the panel follows to its corner; F11 again gives the
# window back where it was. Alt+Enter does the same. The title and a pause are left alone.
before="$X $Y $W $H"
xdotool key --window "$id" F11
check "F11 turns on full screen" within 30 fullscreen "$id"
check "full screen is the screen's size" geometry_becomes "$id" "0 0 3840 2160"
sleep 1
shot fullscreen
read -r panel_fs _ < <(panel "$artefacts/fullscreen.png" 0 0 3840)
check "the panel sits in the screen's top right corner ($panel_fs wide)" test "$panel_fs" -eq "$panel2"
check "the title stays" title_is "$id" Vokmar
xdotool key --window "$id" F11
check "F11 again leaves full screen" within 30 not_fullscreen "$id"
check "and gives the window back ($before)" geometry_becomes "$id" "$before"
xdotool key --window "$id" F3
title_becomes "$id" "Vok Paused ... Press F3 to continue" || fail "F3 pauses"
xdotool key --window "$id" alt+Return
check "Alt+Enter turns on full screen" geometry_becomes "$id" "0 0 3840 2160"
check "paused in full screen, still paused" title_is "$id" "Vok Paused ... Press F3 to continue"
# Full screen hides the title: the screen itself says the game is paused, in the panel's font at
# the game's scale, at the top of the view; F3 takes the note away, and brings it back.
# The band is just the note's height, and the margin well below the note's own ~1,800 pixels:
# a lift chair (about 500) passing the top of the view in one picture must not decide it.
dark_at_top() { # picture: black pixels in the middle of the screen's top band
    convert "$1" -crop 1400x70+1220+0 +repage -fill white +opaque black -fill black -opaque black \
        -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
sleep 1
shot paused_fullscreen
xdotool key --window "$id" F3
title_becomes "$id" Vokmar || fail "F3 resumes in full screen"
sleep 1
shot resumed_fullscreen
xdotool key --window "$id" F3
title_becomes "$id" "Vok Paused ... Press F3 to continue" || fail "F3 pauses in full screen"
sleep 1
shot paused_again_fullscreen
note=$(dark_at_top "$artefacts/paused_fullscreen.png")
none=$(dark_at_top "$artefacts/resumed_fullscreen.png")
again=$(dark_at_top "$artefacts/paused_again_fullscreen.png")
check "paused, the screen says so ($note black pixels at the top, $none once resumed, $again paused again)" \
    test "$note" -gt $((none + 1000)) -a "$again" -gt $((none + 1000))
xdotool key --window "$id" alt+Return
check "Alt+Enter again gives the window back" geometry_becomes "$id" "$before"
check "Alt+Enter started no new game and kept the pause" title_is "$id" "Vok Paused ... Press F3 to continue"
stop

# An ordinary screen: scale 1 by itself.
x_start wm 1280x1024
start $'[Vok]\n'
shot scale1_small
read -r panel_small frame_small < <(panel "$artefacts/scale1_small.png" "$X" "$Y" "$W")
check "on 1280 x 1024 the game draws at scale 1 (window $W wide, frame $frame_small pixel)" \
    test "$W" -eq 1024 -a "$frame_small" -eq 1
check "the panel has its plain size there ($panel_small)" test "$panel_small" -eq "$panel1"
stop
finish
