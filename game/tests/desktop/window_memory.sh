#!/usr/bin/env bash
# The window's place, size and full-screen state outlast the game: saved in the profile when
# it ends, given back at the next start; and a saved place on a screen that is gone (or larger
# than the screen) is brought onto the screen there is.
here=$(dirname "$0")
source "$here/xsession.sh"

profile="$XDG_CONFIG_HOME/zindle.ini"
fullscreen() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
geometry_is() { [ "$(geometry "$1")" = "$2" ]; } # window, "x y w h"
# The client area with its frame lies on the 1280 x 1024 screen.
on_screen() { # window
    local x y w h left right top bottom
    read -r x y w h < <(geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
        [ $((x + w + right)) -le 1280 ] && [ $((y + h + bottom)) -le 1024 ]
}

start() {
    game_start
    id=$(window_wait Vokmar) || { fail "the window appears"; finish; }
    sleep 1.5
}
stop() {
    wmctrl -ic "$id"
    process_ends "$game_pid" 10 || fail "the game ends when closed"
}

x_start wm

# A window moved and resized by the player.
start
xdotool windowsize --sync "$id" 600 500 2>/dev/null
xdotool windowmove --sync "$id" 200 150 2>/dev/null
sleep 1
place=$(geometry "$id")
stop
check "its place is saved when the game ends ($(grep -E '^(Window|FullScreen)=' "$profile" | tr '\n' ' '))" \
    grep -qx "Window=${place}" "$profile"

start
check "the next start gives it back ($place, got $(geometry "$id"))" within 30 geometry_is "$id" "$place"

# Full screen at the end: the next start is full screen, and leaving it gives the window back.
xdotool key --window "$id" F11
within 30 fullscreen "$id" || fail "F11 turns on full screen"
sleep 0.5
stop
check "full screen is saved" grep -qx "FullScreen=1" "$profile"
start
check "the next start is full screen" within 30 fullscreen "$id"
xdotool key --window "$id" F11
check "leaving full screen gives the saved window back" within 30 geometry_is "$id" "$place"
stop
check "and that is saved again" grep -qx "FullScreen=0" "$profile"

# A place on a screen unplugged since (far right of this one), and one larger than the screen.
for saved in "3000 2000 600 500" "-900 -700 640 480" "10 10 5000 4000"; do
    sed -i "s/^Window=.*/Window=$saved/" "$profile"
    start
    check "a saved place '$saved' is brought onto the screen ($(geometry "$id"))" within 30 on_screen "$id"
    stop
done
finish
