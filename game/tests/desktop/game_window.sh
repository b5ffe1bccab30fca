#!/usr/bin/env bash
# The game in a real X session: its window, a screenshot of the slope, pause, restart, a second
# start, the smallest size the window manager allows, closing; and the window surface shown
# through X11's own framebuffer, not OpenGL, unless the user's SDL setting asks for OpenGL.
here=$(dirname "$0")
source "$here/xsession.sh"

x_start wm
game_start
id=$(window_wait Vokmar) || { fail "the window appears titled Vokmar"; finish; }
pass "the window appears titled Vokmar"
check "its class is VokMain" bash -c "xprop -id $id WM_CLASS | grep -q '\"VokMain\"'"
# A software OpenGL path maps the driver's libraries into the process.
uses_opengl() { grep -q -E 'libGL|_dri\.so|libgallium' "/proc/$1/maps"; }
without_opengl() { ! uses_opengl "$1"; }
check "the window surface needs no OpenGL" without_opengl "$game_pid"

xdotool windowactivate --sync "$id" 2>/dev/null
sleep 1.5
shot slope
read -r X Y WIDTH HEIGHT < <(geometry "$id")
crop="${WIDTH}x${HEIGHT}+${X}+${Y}"
check "the window with its frame fits on the 1024 pixel high screen" test $((Y + HEIGHT)) -le 1024
colours=$(convert "$artefacts/slope.png" -crop "$crop" +repage -format %k info:)
check "the slope shows sprites in colour ($colours colours)" test "$colours" -ge 6
# The panel's black frame: its top edge runs along the top of the window at the right.
frame=$(convert "$artefacts/slope.png" -crop "60x1+$((X + WIDTH - 62))+$Y" +repage \
    -fill white +opaque black -format '%[fx:int(mean*1000)]' info:)
check "the status panel frame shows in the top right (white share ${frame}/1000)" test "$frame" -lt 200

xdotool key --window "$id" F3
check "F3 pauses and the title says so" title_becomes "$id" "Vok Paused ... Press F3 to continue"
xdotool key --window "$id" F3
check "F3 again resumes" title_becomes "$id" "Vokmar"

# Ski down for a while, then F2: the slope's top with its signs comes back.
xdotool key --window "$id" Down
sleep 3
shot descended
xdotool key --window "$id" F2
sleep 1
shot restarted
moved=$(compare -metric AE "$artefacts/slope.png" "$artefacts/descended.png" null: 2>&1 | cut -d' ' -f1)
back=$(compare -metric AE "$artefacts/slope.png" "$artefacts/restarted.png" null: 2>&1 | cut -d' ' -f1)
check "F2 restarts at the top (pixels off: $back after restart, $moved while skiing)" \
    test "$back" -lt "$moved"

# A second start brings the first window forward, restored, and ends at once.
xdotool windowminimize --sync "$id"
sleep 0.5
first_pid=$game_pid
game_start
if process_ends "$game_pid" 10; then
    check "a second start exits with status 0 (got $exit_status)" test "$exit_status" -eq 0
else
    fail "a second start ends by itself"
fi
sleep 1
check "only one game window exists" test "$(xdotool search --name '^Vokmar$' | wc -l)" -eq 1
check "the first window is shown again" bash -c "xdotool search --onlyvisible --name '^Vokmar\$' | grep -qx $id"
check "the first game still runs" kill -0 "$first_pid"

# The smallest size, 320 x 300 with the frame, reaches the window manager, which keeps to it.
read -r left right top bottom < <(frame_extents "$id")
min=$(minimum_size "$id")
check "the window manager knows the minimum size ($min, frame $left $right $top $bottom)" \
    test "$min" = "$((320 - left - right)) $((300 - top - bottom))"
xdotool windowsize --sync "$id" 100 100 2>/dev/null
sleep 0.5
read -r _ _ w h < <(geometry "$id")
outer="$w $h"
check "the window cannot be made smaller than that ($outer inside the frame)" \
    test $((w + left + right)) -ge 320 -a $((h + top + bottom)) -ge 300

wmctrl -ic "$id"
if process_ends "$first_pid" 10; then
    check "closing the window ends the game with status 0 (got $exit_status)" test "$exit_status" -eq 0
else
    fail "closing the window ends the game"
fi

# SDL's own setting in the environment still chooses the OpenGL path.
SDL_FRAMEBUFFER_ACCELERATION=1 game_start
id=$(window_wait Vokmar) && sleep 1
check "SDL_FRAMEBUFFER_ACCELERATION=1 from the environment is obeyed" uses_opengl "$game_pid"
wmctrl -ic "$id"
process_ends "$game_pid" 10 || fail "the OpenGL game ends when closed"

# The X server goes away under a running game (a session that ends): the game ends, and
# without a crash of its own.
game_start
window_wait Vokmar >/dev/null && sleep 1
kill "$xvfb_pid"
if process_ends "$game_pid" 10; then
    check "the game ends without a crash when the X server goes (status $exit_status)" \
        test "$exit_status" -lt 128
else
    fail "the game ends when the X server goes"
fi
finish
