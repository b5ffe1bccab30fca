#!/usr/bin/env bash
# The game's informational options: --version and --help answer on standard output and exit
# 0 without touching the desktop; anything else on the command line starts the game as before.
#
# There is no display here and the X11 driver is forced, so a game that started would fail
# its start-up at once, saying so on standard error, and end with status 1 having printed
# nothing on standard output. Left to choose, SDL would find a driver that shows nothing
# anywhere; the game refuses those unless they are asked for by name.
set -u
game=${1:?usage: command_line.sh path/to/vokmar}
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -SVersion)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

run() { # output file, arguments...
    local out=$1; shift
    local choice=(SDL_VIDEODRIVER="${driver:-x11}")
    [ "${driver:-}" = any ] && choice=(-u SDL_VIDEODRIVER)
    env -u DISPLAY -u WAYLAND_DISPLAY "${choice[@]}" SDL_AUDIODRIVER=dummy \
        XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work" timeout "${limit:-20}" "$game" "$@" \
        >"$out" 2>"$work/err"
}
no_display_message="vokmar: no display to show the game on: start it from a desktop session (DISPLAY or WAYLAND_DISPLAY set)"

work=$(mktemp -d /tmp/vokmar-options-XXXXXX)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT

# The answers.
run "$work/out" --version
status=$?
if [ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "vokmar $version" ]; then
    pass "--version prints 'vokmar $version' and exits 0"
else
    fail "--version: status $status, printed '$(cat "$work/out")', wanted 'vokmar $version'"
fi

run "$work/out" --help
status=$?
if [ "$status" -eq 0 ] && grep -q '^Usage: vokmar \[nosound\]$' "$work/out" &&
    grep -q -- '--version' "$work/out" && grep -q 'nosound' "$work/out"; then
    pass "--help prints the usage with nosound, --help and --version, and exits 0"
else
    fail "--help: status $status, printed: $(cat "$work/out")"
fi

# A full standard output is an error, not a silent success.
run /dev/full --version
status=$?
if [ "$status" -ne 0 ]; then pass "--version into a full device exits $status"; else
    fail "--version into a full device reports success"; fi

# Only the whole command line counts, as for nosound: these start the game, which cannot
# start without a display and so prints nothing on standard output.
for args in "--version nosound" "nosound --version" "--help --version" "--VERSION" "-version" \
    "--version=1" "nosound"; do
    # shellcheck disable=SC2086
    run "$work/out" $args
    status=$?
    if [ "$status" -eq 1 ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "$no_display_message" ]; then
        pass "'$args' goes to the game (status 1, nothing printed, no display)"
    else
        fail "'$args': status $status, printed: $(cat "$work/out")"
    fi
done

# SDL left to choose its driver without a display: the game says it has none and fails,
# instead of running unseen.
driver=any run "$work/out"
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$no_display_message" ]; then
    pass "without a display the game refuses the drivers that show nothing (status 1)"
else
    fail "without a display: status $status, said: $(cat "$work/err")"
fi
# Asked for by name, such a driver serves: the game runs until it is stopped.
driver=offscreen limit=3 run "$work/out"
status=$?
if [ "$status" -eq 124 ]; then pass "SDL_VIDEODRIVER=offscreen by name runs the game"; else
    fail "SDL_VIDEODRIVER=offscreen: status $status, said: $(cat "$work/err")"; fi

[ "$failures" -eq 0 ]
