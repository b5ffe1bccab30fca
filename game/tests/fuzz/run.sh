#!/usr/bin/env bash
# Builds the fuzz target with clang in a tree of its own and runs it for a bounded number of
# inputs from the seed corpus. Usage: run.sh BUILD_DIR [RUNS] [more libFuzzer options]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh build-dir [runs]}
runs=${2:-20000}
shift $(( $# >= 2 ? 2 : 1 ))

compiler=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$compiler" ] || { echo "fuzz: clang++ is missing (scripts/install-deps installs it)"; exit 1; }
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
# New inputs found go to the build's own corpus; the seeds stay as they are.
mkdir -p "$build/corpus"
cd "$build"
exec ./profile_fuzz -runs="$runs" -seed=1 -max_len=2048 -print_final_stats=1 "$@" corpus "$here/corpus"
