#!/usr/bin/env bash
# What the running game costs the machine: the Release game on a private X server of 1024 x 1024
# pixels (no GPU, as in virtual machines and remote sessions) under a window manager, with the
# CPU time of the whole process (user + system, every thread, also threads that have ended)
# read from /proc: first 8 s standing at the start, then 15 s skiing straight down in fast
# mode, steered with real key presses. Goals: at most 0.5 % of one core standing and 1.5 %
# skiing.
#
# Usage: bench/desktop_cpu.sh BUILD_DIR
# DESKTOP_BENCH_SOUND=0 runs it with "nosound"; by default SDL's dummy audio device stands in
# for a sound card, so the sound path is part of the figures.
set -euo pipefail

build=$(realpath "${1:?usage: bench/desktop_cpu.sh BUILD_DIR}")
game=$build/vokmar
[ -x "$game" ] || { echo "desktop benchmark: $game is not built" >&2; exit 1; }
for tool in Xvfb openbox xdotool; do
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

exec 9<> <(:)
Xvfb -displayfd 9 -screen 0 1024x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&9 || { echo "desktop benchmark: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
openbox >"$work/wm.log" 2>&1 &
pids+=($!)
sleep 0.5

args=()
if [ "${DESKTOP_BENCH_SOUND:-1}" = 0 ]; then
    args=(nosound)
else
    export SDL_AUDIODRIVER=dummy
fi
"$game" "${args[@]}" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)

id=""
for _ in $(seq 100); do
    id=$(xdotool search --name '^Vokmar$' 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.1
done
[ -n "$id" ] || { echo "desktop benchmark: no game window" >&2; cat "$work/game.log" >&2; exit 1; }
xdotool windowactivate --sync "$id" 2>/dev/null || true
sleep 1 # start-up work is not what is measured

ticks_per_second=$(getconf CLK_TCK)
# utime and stime of the whole process, in clock ticks: fields 14 and 15 of /proc/PID/stat,
# counted after the command name, which may hold blanks.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$game_pid/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    echo $((f[11] + f[12]))
}
now_ns() { date +%s%N; }
percent() { # cpu ticks, wall nanoseconds
    awk -v t="$1" -v hz="$ticks_per_second" -v ns="$2" 'BEGIN { printf "%.2f", 100 * (t / hz) / (ns / 1e9) }'
}

c0=$(cpu_ticks); w0=$(now_ns)
sleep "$standing_seconds"
c1=$(cpu_ticks); w1=$(now_ns)

# Fast mode, face down the fall line, and face down again each second: after a crash the
# figure gets up facing wherever it fell.
xdotool key --window "$id" f Down
for _ in $(seq "$skiing_seconds"); do
    sleep 1
    xdotool key --window "$id" Down
done
c2=$(cpu_ticks); w2=$(now_ns)

kill -0 "$game_pid" 2>/dev/null || { echo "desktop benchmark: the game ended" >&2; exit 1; }
standing=$(percent $((c1 - c0)) $((w1 - w0)))
skiing=$(percent $((c2 - c1)) $((w2 - w1)))
threads=$(ls "/proc/$game_pid/task" | wc -l)
resolution=$(awk -v hz="$ticks_per_second" 'BEGIN { printf "%g", 1000 / hz }')
echo "desktop CPU (one core = 100 %, whole process, ${threads} threads, ${resolution} ms resolution):"
echo "  standing ${standing_seconds} s: ${standing} %  (goal <= 0.5 %)"
echo "  skiing   ${skiing_seconds} s: ${skiing} %  (goal <= 1.5 %)"
