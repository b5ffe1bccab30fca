#!/usr/bin/env bash
# The game's message boxes on a real X server, answered with real keys and clicks: each button
# set gives its answers (Enter the chosen button, Esc and the close box Cancel where there is
# one, else OK; Tab moves to the other button; a click on a button chooses it). A box shown
# before the game window exists belongs to no window; ordinary tools find it by its title; and
# with no font installed its text is still written, in the built-in font.
here=$(dirname "$0")
source "$here/xsession.sh"
show=$(dirname "$game")/box_show
[ -x "$show" ] || { echo "box_show is not built next to the game"; exit 1; }

x_start wm

# Shows a box, does $4 to it, and checks the answer is $5.
answer_case() { # style, caption, text, action, expected answer
    local style=$1 caption=$2 text=$3 action=$4 expected=$5 box out="$work/answer"
    "$show" "$style" "$caption" "$text" >"$out" 2>&1 &
    local pid=$!
    pids+=($pid)
    box=$(window_wait "$caption") || { fail "$style box '$caption' appears"; return; }
    xdotool windowactivate --sync "$box" 2>/dev/null
    sleep 0.2
    local x y w h
    read -r x y w h < <(geometry "$box")
    case $action in
    close) wmctrl -ic "$box" ;;
    click-ok) xdotool mousemove $((x + w / 2 - 40)) $((y + h - 26)) click 1 ;;
    click-cancel) xdotool mousemove $((x + w / 2 + 40)) $((y + h - 26)) click 1 ;;
    *) xdotool key --window "$box" $action ;;
    esac
    if process_ends "$pid" 5; then
        check "$style box, $action: answer $expected ($(cat "$out"))" grep -qx "answer $expected" "$out"
    else
        fail "$style box, $action: the box closes"
        kill "$pid"
    fi
}

answer_case ok-cancel "Assertion Failed" "vok2 line 42" Return 1
answer_case ok-cancel "Assertion Failed" "vok2 line 42" Escape 2
answer_case ok-cancel "Assertion Failed" "vok2 line 42" "Tab Return" 2
answer_case ok-cancel "Assertion Failed" "vok2 line 42" click-cancel 2
answer_case ok-cancel "Assertion Failed" "vok2 line 42" click-ok 1
answer_case ok-cancel "Assertion Failed" "vok2 line 42" close 2
answer_case ok "Vokmar" "Insufficient local memory." Escape 1
answer_case ok "Vokmar" "Insufficient local memory." close 1
answer_case information "High Scores" " 0:00:41.10 <-- that's you!" Return 1

# A box with its text written: dark pixels in the text's band, right of the sign.
text_drawn() { # screenshot, box
    local x y w h dark
    read -r x y w h < <(geometry "$2")
    dark=$(convert "$artefacts/$1.png" -crop "$((w - 70))x24+$((x + 60))+$((y + 14))" +repage \
        -colorspace gray -threshold 50% -format '%[fx:int((1-mean)*w*h)]' info:)
    [ "$dark" -gt 40 ]
}

# Shows the start-up warning box with the environment given and takes a screenshot of it;
# its window in `box` and its process in `pid`, false when it does not appear.
warning_shown() { # screenshot name, then the environment for the box
    local name=$1
    shift
    env "$@" "$show" ok "Vokmar" "Insufficient local memory." >/dev/null 2>&1 &
    pid=$!
    pids+=($pid)
    box=$(window_wait Vokmar) || return 1
    sleep 0.5
    shot "$name"
}

box_look() { # screenshot name, then the environment for the box
    local name=$1 box pid
    warning_shown "$@" || { fail "$name: the box appears"; return; }
    check "$name: the text is written" text_drawn "$name" "$box"
    check "$name: the box belongs to no window" \
        bash -c "! xprop -id $box WM_TRANSIENT_FOR | grep -q 'window id'"
    check "$name: its title is its WM_NAME" \
        bash -c "xprop -id $box WM_NAME | grep -qx 'WM_NAME(STRING) = \"Vokmar\"'"
    check "$name: it is a dialog" \
        bash -c "xprop -id $box _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG"
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return
    process_ends "$pid" 5 || { fail "$name: the box closes"; kill "$pid"; }
}

box_look box-system-font
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/no-fonts.conf"
box_look box-without-fonts FONTCONFIG_FILE="$work/no-fonts.conf"

# Shows the warning box and measures it: "width height text-height", the text's height being
# that of its ink, right of the sign and above the buttons.
box_measure() { # screenshot name, then the environment for the box
    local name=$1 box pid x y w h ink
    warning_shown "$@" || { echo "0 0 0"; return; }
    read -r x y w h < <(geometry "$box")
    ink=$(convert "$artefacts/$name.png" -crop "$((w * 3 / 4))x$((h / 2))+$((x + w / 5))+$y" \
        +repage -colorspace gray -threshold 50% -trim -format %h info:)
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return
    process_ends "$pid" 5 || kill "$pid"
    echo "$w $h $ink"
}
# Within a tenth of twice the other.
about_twice() { [ $(($1 * 10)) -ge $(($2 * 18)) ] && [ $(($1 * 10)) -le $(($2 * 22)) ]; }

# The box at the game's scale: on a 3840 x 2160 screen (scale 2) it is twice the size of the
# box on a 1280 x 1024 one (scale 1), and so is its text; the built-in font doubles exactly.
read -r w1 h1 t1 < <(box_measure box-scale1)
read -r pw1 ph1 pt1 < <(box_measure box-scale1-pixel-font FONTCONFIG_FILE="$work/no-fonts.conf")
x_start wm 3840x2160
read -r w2 h2 t2 < <(box_measure box-scale2)
read -r pw2 ph2 pt2 < <(box_measure box-scale2-pixel-font FONTCONFIG_FILE="$work/no-fonts.conf")
check "at scale 2 the box is twice as wide ($w1 at scale 1, $w2)" about_twice "$w2" "$w1"
check "and twice as high ($h1, $h2)" about_twice "$h2" "$h1"
check "its text twice as high ($t1, $t2)" about_twice "$t2" "$t1"
check "in the built-in font all exactly twice ($pw1 x $ph1, text $pt1; $pw2 x $ph2, text $pt2)" \
    test "$pw2 $ph2 $pt2" = "$((2 * pw1)) $((2 * ph1)) $((2 * pt1))"
# With Scale=1 in the profile the box keeps its plain size there too.
printf '[Vok]\nScale=1\n' >"$XDG_CONFIG_HOME/zindle.ini"
read -r w3 h3 _ < <(box_measure box-scale1-forced)
rm "$XDG_CONFIG_HOME/zindle.ini"
check "with Scale=1 in the profile it has its plain size ($w3 x $h3)" test "$w3 $h3" = "$w1 $h1"
finish
