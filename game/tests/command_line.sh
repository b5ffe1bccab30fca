#!/usr/bin/env bash
# The game's informational options: --version and --help answer on standard output and exit
# 0 without touching the desktop; anything else on the command line starts the game as before.
#
# There is no display here and the X11 driver is forced, so a game that started would fail
# its start-up at once and end with status 0 having printed nothing.
set -u
game=${1:?usage: command_line.sh path/to/vokmar}
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -SVersion)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

run() { # output file, arguments...
    local out=$1; shift
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work" timeout 20 "$game" "$@" >"$out" 2>/dev/null
}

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
# start without a display and so prints nothing.
for args in "--version nosound" "nosound --version" "--help --version" "--VERSION" "-version" \
    "--version=1" "nosound"; do
    # shellcheck disable=SC2086
    run "$work/out" $args
    status=$?
    if [ "$status" -eq 0 ] && [ ! -s "$work/out" ]; then
        pass "'$args' goes to the game (status 0, nothing printed)"
    else
        fail "'$args': status $status, printed: $(cat "$work/out")"
    fi
done

[ "$failures" -eq 0 ]
