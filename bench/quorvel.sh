#!/usr/bin/env bash
# quorvel against its peer bindfs and the bare tmpfs. Usage: bench/quorvel.sh BUILD_DIR
#
# The two FUSE file systems run on roots on one tmpfs, first both multi-threaded with the same
# FUSE options (-o big_writes,default_permissions: quorvel always has the kernel check
# permissions, so the peer is given the same), then each with its defaults and no options at
# all: quorvel multi-threaded, the peer single-threaded, as each starts when nothing is asked. Each
# round runs every target once, in an order that turns from round to round, so that drift and
# position hit all alike; the median of the rounds counts. Reclamation, which the peer does not
# have, is measured by bench/reclaim.sh.
set -euo pipefail

build=$(realpath "${1:?usage: bench/quorvel.sh BUILD_DIR}")
quorvel=$build/quorvel
helper=$build/bench/quorvel_bench
rounds=${QVL_BENCH_ROUNDS:-5}
seq_mib=256
small_count=5000
fuse_options=()  # the FUSE options of the rows being measured, set before each set of rows
peer_threads=()  # --multithreaded for the peer where both run multi-threaded

source "$(dirname "$0")/lib/mounts.sh"
bench_ready "quorvel benchmark" "$quorvel" "$helper"
command -v bindfs >/dev/null || { echo "quorvel benchmark: bindfs is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/quorvel-bench-XXXXXX)
cleanup() {
  for m in "$work"/mnt-*; do mountpoint -q "$m" && umount -l "$m"; done
  for d in "$work"/dev*; do mountpoint -q "$d" && umount -l "$d"; done
  rm -rf "$work"
}
trap cleanup EXIT

# mount_target TARGET ROOT: mounts the target over ROOT and prints the directory to use.
mount_target() {
  local target=$1 root=$2 mnt=$work/mnt-$1
  mkdir -p "$mnt"
  case $target in
    quorvel) "$quorvel" "${fuse_options[@]}" "$root" "$mnt" 2>/dev/null ;;
    bindfs) bindfs --no-allow-other "${peer_threads[@]}" "${fuse_options[@]}" "$root" "$mnt" ;;
    raw) echo "$root"; return ;;
  esac
  wait_mounted "$mnt" 1
  echo "$mnt"
}

unmount_target() {
  [ "$1" = raw ] && return
  umount "$work/mnt-$1"
  wait_mounted "$work/mnt-$1" 0
}

targets=(quorvel bindfs raw)
declare -A figures

# keep ROW TARGET VALUE: one round's figure; higher is better for every row.
keep() {
  [ -n "${QVL_BENCH_VERBOSE:-}" ] && echo "  $1 $2: $3" >&2
  figures["$1|$2"]+="$3 "
}

median() {  # of the figures kept for KEY|TARGET; nothing if there are none
  tr ' ' '\n' <<<"${figures[$1]:-}" | { grep . || true; } | sort -g | awk '{v[NR] = $1} END {
    if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ---- Throughput rows, on one tmpfs --------------------------------------------------------
mkdir -p "$work/dev"
mount -t tmpfs -o size=1g tmpfs "$work/dev"
for t in "${targets[@]}"; do mkdir -p "$work/dev/$t"; done

# io_round PREFIX TARGET...: one round of the workloads on each target, with the FUSE options
# in fuse_options; the figures go to rows named PREFIX + workload. The first read of the file
# just written is cold (nothing of it is cached through the mount); the read after it is of a
# file read once already.
io_round() {
  local prefix=$1 t dir
  shift
  for t in "$@"; do
    dir=$(mount_target "$t" "$work/dev/$t")
    # Each workload takes a few seconds at most: three of each per round, so that one
    # unlucky scheduling of the daemon's threads does not decide the row.
    for _ in 1 2 3; do
      keep "${prefix}seqwrite" "$t" "$("$helper" seqwrite "$dir/seq.bin" "$seq_mib")"
      keep "${prefix}seqread" "$t" "$("$helper" seqread "$dir/seq.bin")"
      keep "${prefix}warmread" "$t" "$("$helper" warmread "$dir/seq.bin")"
      rm -f "$dir/seq.bin"
      keep "${prefix}smallfiles" "$t" "$("$helper" smallfiles "$dir" "$small_count")"
    done
    unmount_target "$t"
  done
}

# Each round once with the same options on both and once with no options at all, so that
# quorvel's defaults are measured too. The order of the targets turns with every round, so
# that going first or last favours none of them.
for round in $(seq "$rounds"); do
  fuse_options=(-o big_writes,default_permissions) peer_threads=(--multithreaded)
  if ((round % 3 == 1)); then io_round "" quorvel bindfs raw; fi
  if ((round % 3 == 2)); then io_round "" bindfs raw quorvel; fi
  if ((round % 3 == 0)); then io_round "" raw quorvel bindfs; fi
  fuse_options=() peer_threads=()
  if ((round % 2)); then io_round plain- quorvel bindfs; else io_round plain- bindfs quorvel; fi
done
umount "$work/dev"

# ---- Table --------------------------------------------------------------------------------
echo "quorvel benchmark: median of $rounds rounds; both multi-threaded with -o"
echo "big_writes,default_permissions except in the rows without options, where each runs as it"
echo "starts by default (the peer single-threaded; quorvel's defaults include default_permissions)"
# row KEY LABEL: quorvel, bindfs and the bare tmpfs, and the ratios; a missing figure is "-".
row() {
  local q b r
  q=$(median "$1|quorvel") b=$(median "$1|bindfs") r=$(median "$1|raw")
  [ -n "$r" ] || r=$(median "${1#plain-}|raw") # the bare tmpfs has no options to leave out
  awk -v l="$2" -v q="$q" -v b="$b" -v r="$r" 'function f(v, w, p) {
      return v == "" ? sprintf("%" w "s", "-") : sprintf("%" w "." p "f", v) }
    BEGIN { printf "%-44s %s %s %s %s %s\n", l, f(q, 10, 1), f(b, 10, 1), f(r, 10, 1),
      (q == "" || b == "") ? sprintf("%14s", "-") : sprintf("%14.2f", q / b),
      (q == "" || r == "") ? sprintf("%11s", "-") : sprintf("%11.2f", q / r) }'
}
printf '%-44s %10s %10s %10s %14s %11s\n' row quorvel bindfs raw quorvel/bindfs quorvel/raw
row seqwrite "sequential write, 1 MiB writes (MiB/s)"
row seqread "sequential read, 1 MiB reads (MiB/s)"
row warmread "the same file read again (MiB/s)"
row smallfiles "create+stat+unlink, $small_count files (files/s)"
row plain-seqwrite "without options: sequential write (MiB/s)"
row plain-seqread "without options: sequential read (MiB/s)"
row plain-warmread "without options: the same file read again (MiB/s)"
row plain-smallfiles "without options: create+stat+unlink (files/s)"
