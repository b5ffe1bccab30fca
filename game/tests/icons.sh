#!/usr/bin/env bash
# The desktop icons as built: each size is one of the drawn icons (game/assets/icon*.xpm) at a
# whole multiple, pixel for pixel, never the art scaled by a fraction, which drops or doubles
# single rows and tears the outlines (the tree's at 16 pixels, the figure's at 48).
set -u
shopt -s nullglob
icons=${1:?usage: icons.sh ICON_DIR ASSETS_DIR SIZE...}
assets=${2:?usage: icons.sh ICON_DIR ASSETS_DIR SIZE...}
shift 2

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

work=$(mktemp -d /tmp/vokmar-icons-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The drawn icon the PNG is, magnified by a whole number; nothing when there is none.
drawn_as() { # png, size
    local art side
    for art in "$assets"/icon*.xpm; do
        side=$(identify -format %w "$art")
        [ $(($2 % side)) -eq 0 ] || continue
        convert "$art" -sample "${2}x${2}" "$work/drawn.png"
        if [ "$(compare -metric AE "$1" "$work/drawn.png" null: 2>&1)" = 0 ]; then
            echo "$(basename "$art") times $(($2 / side))"
            return
        fi
    done
}

for size in "$@"; do
    png=$icons/${size}x${size}/vokmar.png
    if [ ! -f "$png" ]; then fail "the ${size} pixel icon is built"; continue; fi
    found=$(drawn_as "$png" "$size")
    if [ -n "$found" ]; then
        pass "the ${size} pixel icon is $found"
    else
        fail "the ${size} pixel icon is a drawn icon at a whole multiple"
    fi
done
# Each drawn size serves as itself.
for art in "$assets"/icon_*.xpm; do
    side=$(identify -format %w "$art")
    [[ " $* " == *" $side "* ]] || fail "$(basename "$art") is the art of an icon size that is built"
done
[ "$failures" -eq 0 ]
