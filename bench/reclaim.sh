#!/usr/bin/env bash
# quorvel's reclamation at store sizes. Usage: bench/reclaim.sh BUILD_DIR
#
# A tmpfs is filled exactly with N one-page files (distinct old times, 300 directories); a
# writer then writes new one-page files through the mount, each needing the room of one old
# file. The first second is not counted (a cold store's first need may wait for a walk); the
# next seconds give deletions per second and the write latency, median and 99th percentile.
# The 1,000,000-file row takes minutes to populate: it runs with QVL_BENCH_MILLION=1.
# The reserve row keeps 5 % free on a 100,000-file store and counts the reclamation passes
# (log lines "device_size: ...") that writers met while rotating: the goal is none.
set -euo pipefail

build=$(realpath "${1:?usage: bench/reclaim.sh BUILD_DIR}")
quorvel=$build/quorvel
helper=$build/bench/reclaim_bench
warmup=${QVL_BENCH_WARMUP:-1}
seconds=${QVL_BENCH_SECONDS:-3}

source "$(dirname "$0")/lib/mounts.sh"
bench_ready "reclamation benchmark" "$quorvel" "$helper"

work=$(mktemp -d /tmp/quorvel-reclaim-XXXXXX)
cleanup() {
  mountpoint -q "$work/mnt" && umount -l "$work/mnt"
  mountpoint -q "$work/dev" && umount -l "$work/dev"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/dev" "$work/mnt"

# measure FILES [QUORVEL OPTIONS...]: one row's figures, "DELETIONS/S MEDIAN P99 PASSES", or
# "- - - -" when the daemon does not mount with these options.
measure() {
  local files=$1
  shift
  mount -t tmpfs -o "size=$((files * 4096))" tmpfs "$work/dev"
  mkdir "$work/dev/root"
  "$helper" populate "$work/dev/root" "$files"
  "$quorvel" -f -o big_writes "$@" "$work/dev/root" "$work/mnt" 2>"$work/log" &
  local pid=$! figures=
  if wait_mounted "$work/mnt" 1; then
    if [ $# -gt 0 ]; then sleep 2; fi  # a reserve is made before the writer starts
    local passes_before
    passes_before=$(grep -c '^device_size' "$work/log" || true)
    figures=$("$helper" rotate "$work/mnt" "$warmup" "$seconds")
    figures="$figures $(($(grep -c '^device_size' "$work/log" || true) - passes_before))"
    umount "$work/mnt"
    wait_mounted "$work/mnt" 0 || exit 1
  fi
  wait "$pid" || true
  umount "$work/dev"
  echo "${figures:-- - - -}"
}

sizes=(1000 100000)
[ -n "${QVL_BENCH_MILLION:-}" ] && sizes+=(1000000)
printf '%-44s %12s %10s %10s %8s\n' "row" "deletions/s" "median ms" "p99 ms" "passes"
for files in "${sizes[@]}"; do
  read -r rate median p99 passes <<<"$(measure "$files")"
  label=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$files")
  printf '%-44s %12s %10s %10s %8s\n' "reclamation, $label files" \
    "$rate" "$median" "$p99" "$passes"
done
read -r rate median p99 passes <<<"$(measure 100000 -o reserve=5%)"
printf '%-44s %12s %10s %10s %8s\n' "reclamation, 100,000 files, reserve=5%" \
  "$rate" "$median" "$p99" "$passes"
