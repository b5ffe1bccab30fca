#!/usr/bin/env bash
# The frame tick with its redraw on a headless descent at 1024 x 768 (bench/redraw_bench.cpp):
# time per tick and pixels composed and copied per tick, against a full-view copy every tick.
# Usage: bench/redraw.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: bench/redraw.sh BUILD_DIR}")
bench=$build/bench/redraw_bench
[ -x "$bench" ] || { echo "redraw benchmark: $bench is not built" >&2; exit 1; }
# SDL wants a runtime directory even off screen; a private one where the session has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/redraw-bench-XXXXXX)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# It draws off screen on purpose, so it names SDL's off-screen driver: the game refuses one it
# was not asked for.
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} "$bench" "${REDRAW_BENCH_TICKS:-5000}"
