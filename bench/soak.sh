#!/usr/bin/env bash
# The long soak: a million ticks of random play in the build given as $1 (make bench passes
# build-bench, a Release build).
set -euo pipefail
build=${1:?usage: bench/soak.sh BUILD_DIR}
"$build/bench/soak_bench" 1000000
