#!/usr/bin/env bash
# What the running game costs the machine: the Release game on a private X server of 1024 x 1024
# pixels (no GPU, as in virtual machines and remote sessions) under a window manager, with the
# CPU time of the whole process (user + system, every thread, also threads that have ended)
# read from /proc: first 8 s standing at the start, then 15 s skiing straight down in fast
# mode, steered with real key presses. Goals: at most 0.5 % of one core standing and 1.5 %
# skiing, on the machine as it is (here, as on most machines without a GPU, no sound card).
# A second round gives the same figures with SDL's dummy audio device standing in for a sound
# card: the game's audio device then exists, paused while nothing plays.
# A third round is the same run on a 3840 x 2160 X server, where the game draws at scale 2
# (every game pixel four screen pixels, only the painted rectangles scaled): goal at most twice
# the figures of the first round. Last, the game's own event loop standing with one of SDL's
# virtual game controllers plugged in, against the same without one (bench/pad_cpu_bench.cpp):
# a pad keeps SDL from sleeping until the next event. Before that, a round in the slalom with
# the rival on screen (below).
#
# Usage: bench/desktop_cpu.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: bench/desktop_cpu.sh BUILD_DIR}")
game=$build/vokmar
[ -x "$game" ] || { echo "desktop benchmark: $game is not built" >&2; exit 1; }
for tool in Xvfb openbox xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "desktop benchmark: $tool is missing" >&2; exit 1; }
done

standing_seconds=8
skiing_seconds=15

work=$(mktemp -d /tmp/vokmar-bench-XXXXXX)
chmod 700 "$work"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server of the size given with a window manager; stops the one before.
x_server() { # WIDTHxHEIGHT
    [ -n "${x_pids:-}" ] && { kill $x_pids 2>/dev/null || true; wait $x_pids 2>/dev/null || true; }
    exec 9<> <(:)
    Xvfb -displayfd 9 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    x_pids=$!
    pids+=($!)
    read -r -t 10 display <&9 || { echo "desktop benchmark: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$display"
    openbox >"$work/wm.log" 2>&1 &
    x_pids+=" $!"
    pids+=($!)
    sleep 0.5
}

# The CPU time of the whole process, as "thread-ids exact-ns coarse-ns". utime and stime
# (fields 14 and 15 of /proc/PID/stat, after the command name, which may hold blanks) count
# every thread, also those that have ended, but only in clock ticks of 10 ms; the scheduler's
# run time of each thread (/proc/PID/task/*/schedstat) is exact to the nanosecond. The exact
# sum is used when no thread began or ended between two readings.
ns_per_tick=$((1000000000 / $(getconf CLK_TCK)))
cpu_reading() {
    local stat tasks="" sum=0 t
    stat=$(<"/proc/$game_pid/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    for t in /proc/"$game_pid"/task/*; do
        tasks+="${t##*/},"
        read -r run _ <"$t/schedstat"
        sum=$((sum + run))
    done
    echo "$tasks $sum $(((f[11] + f[12]) * ns_per_tick))"
}
# CPU nanoseconds between two readings.
cpu_between() {
    read -r tasks0 exact0 coarse0 <<<"$1"
    read -r tasks1 exact1 coarse1 <<<"$2"
    if [ "$tasks0" = "$tasks1" ]; then echo $((exact1 - exact0)); else echo $((coarse1 - coarse0)); fi
}
now_ns() { date +%s%N; }
percent() { # cpu nanoseconds, wall nanoseconds
    awk -v c="$1" -v w="$2" 'BEGIN { printf "%.2f", 100 * c / w }'
}

# Starts the game with the environment given ("VAR=value ...") and waits for its window; game_pid
# and id.
game_up() { # environment...
    # Each start is a first start: no window place kept from the one before.
    rm -f "$XDG_CONFIG_HOME/zindle.ini"
    env "$@" "$game" >"$work/game.log" 2>&1 &
    game_pid=$!
    pids+=($game_pid)
    id=""
    for _ in $(seq 100); do
        id=$(xdotool search --name '^Vokmar$' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "desktop benchmark: no game window" >&2; cat "$work/game.log" >&2; exit 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    sleep 1 # start-up work is not what is measured
}

# The two phases: standing, then `between` (outside the measure), then skiing with `keys`
# pressed first and Down again each second (after a crash the figure gets up facing wherever
# it fell); standing and skiing in percent of one core.
measure() { # keys, between
    c0=$(cpu_reading); w0=$(now_ns)
    sleep "$standing_seconds"
    c1=$(cpu_reading); w1=$(now_ns)
    $2
    xdotool key --window "$id" $1
    for _ in $(seq "$skiing_seconds"); do
        sleep 1
        xdotool key --window "$id" Down
    done
    c2=$(cpu_reading); w2=$(now_ns)
    kill -0 "$game_pid" 2>/dev/null || { echo "desktop benchmark: the game ended" >&2; exit 1; }
    standing=$(percent "$(cpu_between "$c0" "$c1")" $((w1 - w0)))
    skiing=$(percent "$(cpu_between "$c1" "$c2")" $((w2 - w1)))
}

# One round: the game started with the environment given, measured skiing in fast mode, closed.
round() { # title, environment...
    local title=$1
    shift
    game_up "$@"
    measure "f Down" :
    threads=$(ls "/proc/$game_pid/task" | wc -l)
    geometry=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    echo "desktop CPU, $title (one core = 100 %, whole process with its ${threads} threads, window ${geometry}):"
    echo "  standing ${standing_seconds} s: ${standing} %  (goal <= ${standing_goal:-0.5} %)"
    echo "  skiing   ${skiing_seconds} s: ${skiing} %  (goal <= ${skiing_goal:-1.5} %)"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
}

x_server 1024x1024
round "the machine's own audio"
standing_1x=$standing skiing_1x=$skiing
round "SDL's dummy sound card" SDL_AUDIODRIVER=dummy

x_server 3840x2160
standing_goal=$(awk -v a="$standing_1x" 'BEGIN { printf "%.2f", 2 * a }')
skiing_goal=$(awk -v a="$skiing_1x" 'BEGIN { printf "%.2f", 2 * a }')
round "3840 x 2160 at scale 2, the machine's own audio (goals: twice the first round)"
unset standing_goal skiing_goal
awk -v s1="$standing_1x" -v k1="$skiing_1x" -v s2="$standing" -v k2="$skiing" 'BEGIN {
    printf "  scale 2 against scale 1: standing %.2fx, skiing %.2fx (goal <= 2x): %s\n",
        s2 / s1, k2 / k1, (s2 <= 2 * s1 && k2 <= 2 * k1) ? "met" : "MISSED" }'

# The rival on screen: the same play twice in the slalom, once to make the best run (measured
# as it is skied, without a rival: no best exists yet) and once racing it. Each time: carried
# to the slalom's start line by the debug keys, across it facing down, then standing across the
# slope for the standing time and skiing down for the skiing time at the game's own speed (in
# fast mode the run would reach its finish and the high-score box while being measured). The
# first run is then carried past the finish and saved as the best. The second starts 40 pixels
# to the left of the first, so the rival stands beside the player while it stands and skis
# down beside it, as far as the two runs' slopes let them keep together.
slalom_round() { # title, what to do after measuring, nudges to the left of the first run's line
    local title=$1 after=$2 aside=$3
    game_up SDL_AUDIODRIVER=dummy
    xdotool key --window "$id" F3
    xdotool type --window "$id" --delay 1 "$(printf 'X%.0s' $(seq $((224 + aside))))$(printf 'y%.0s' $(seq 310))"
    xdotool key --window "$id" Down F3
    sleep 1 # across the start line
    xdotool key --window "$id" Prior
    sleep 2 # coming to a stop across the slope

    measure "F3 Down" rival_look_standing
    xdotool key --window "$id" F3
    grey_skiing=$(rival_pixels)
    echo "desktop CPU, $title (SDL's dummy sound card):"
    echo "  standing ${standing_seconds} s: ${standing} %  (goal <= 0.5 %; the rival's pixels at its end: ${grey_standing})"
    echo "  skiing   ${skiing_seconds} s: ${skiing} %  (goal <= 1.5 %; the rival's pixels at its end: ${grey_skiing})"
    $after
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
}
# The rival's pixels on the screen now, once a phase is measured and the game paused: the
# pixels that change when g hides it (and g shows it again).
rival_pixels() {
    sleep 0.3
    import -window root "$work/with.png"
    xdotool key --window "$id" g
    sleep 0.3
    import -window root "$work/without.png"
    xdotool key --window "$id" g
    compare -metric AE "$work/with.png" "$work/without.png" null: 2>&1 | cut -d' ' -f1 || true
}
rival_look_standing() {
    xdotool key --window "$id" F3
    grey_standing=$(rival_pixels)
}
# Carries the paused player past the finish line, the run is saved as the best, the box is
# answered.
to_the_finish() {
    local box=""
    for _ in $(seq 40); do
        xdotool type --window "$id" --delay 1 "$(printf 'y%.0s' $(seq 200))t"
        box=$(xdotool search --onlyvisible --name '^High Scores$' 2>/dev/null | head -n 1 || true)
        [ -n "$box" ] && break
    done
    [ -n "$box" ] || { echo "desktop benchmark: the slalom did not finish" >&2; exit 1; }
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" Return
    sleep 0.5
    [ -s "$HOME/.local/share/vokmar/slalom.run" ] ||
        { echo "desktop benchmark: no best run was saved" >&2; exit 1; }
}
x_server 1024x1024
slalom_round "a slalom run at the game's own speed, no rival yet" to_the_finish 0
slalom_round "the same run racing the rival, 40 pixels beside the player" : 20
if grep -q 'no rival' "$work/game.log"; then echo "desktop benchmark: the rival was not raced" >&2; exit 1; fi

x_server 1024x1024
pad_bench=$build/bench/pad_cpu_bench
if [ -x "$pad_bench" ]; then
    without=$(SDL_AUDIODRIVER=dummy "$pad_bench" none "$standing_seconds" | cut -d' ' -f1)
    read -r with pads < <(SDL_AUDIODRIVER=dummy "$pad_bench" pad "$standing_seconds")
    echo "desktop CPU, the game's event loop standing ${standing_seconds} s with SDL's dummy sound card:"
    echo "  no game controller:          ${without} %"
    echo "  a game controller plugged in: ${with} %  (${pads} open; goal <= 1.5 %)"
fi
