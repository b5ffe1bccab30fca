#!/usr/bin/env bash
# quorvel against its peer bindfs and the bare tmpfs. Usage: bench/quorvel.sh BUILD_DIR
#
# The two FUSE file systems run on roots on one tmpfs, first both multi-threaded with the same
# FUSE options (-o big_writes,default_permissions: quorvel always has the kernel check
# permissions, so the peer is given the same), then each with its defaults and no options at
# all: quorvel multi-threaded, the peer single-threaded, as each starts when nothing is asked. Each
# round runs every workload on every target back to back, in an order of targets that turns
# from round to round, so that drift and position hit all alike; the median of the rounds
# counts. Reclamation, which the peer does not have, is measured by bench/reclaim.sh.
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

# med(V, N): the median of V[1..N], which it sorts in place; shared by the awk programs below.
awk_median='function med(v, n, i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }'

median() {  # of the figures kept for KEY|TARGET; nothing if there are none
  awk -v a="${figures[$1]:-}" "$awk_median"' BEGIN { n = split(a, x, " "); if (n) print med(x, n) }'
}

# ---- Throughput rows, on one tmpfs --------------------------------------------------------
mkdir -p "$work/dev"
mount -t tmpfs -o size=1g tmpfs "$work/dev"
for t in "${targets[@]}"; do mkdir -p "$work/dev/$t"; done

# io_round PREFIX TARGET...: one round of the workloads on each target, with the FUSE options
# in fuse_options; the figures go to rows named PREFIX + workload. Every target is mounted for
# the whole round and each workload runs on all of them back to back, so that the machine's
# drift from one moment to the next falls on every target of a row alike. Each workload takes
# a few seconds at most: three of each per round, so that one unlucky scheduling of a daemon's
# threads does not decide the row. The first read of the file just written is cold (nothing of
# it is cached through the mount); the read after it, the file's second since it was written,
# is what a recording played back again costs.
io_round() {
  local prefix=$1 t
  shift
  local -A dir
  for t in "$@"; do dir[$t]=$(mount_target "$t" "$work/dev/$t"); done
  for _ in 1 2 3; do
    for t in "$@"; do
      keep "${prefix}seqwrite" "$t" "$("$helper" seqwrite "${dir[$t]}/seq.bin" "$seq_mib")"
    done
    for t in "$@"; do keep "${prefix}seqread" "$t" "$("$helper" seqread "${dir[$t]}/seq.bin")"; done
    for t in "$@"; do
      keep "${prefix}warmread" "$t" "$("$helper" seqread "${dir[$t]}/seq.bin")"
      rm -f "${dir[$t]}/seq.bin"
    done
    for t in "$@"; do
      keep "${prefix}smallfiles" "$t" "$("$helper" smallfiles "${dir[$t]}" "$small_count")"
    done
  done
  for t in "$@"; do unmount_target "$t"; done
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
# The machine drifts by more than the targets differ (its speed halves and doubles again over
# tens of seconds), so a ratio is the median of the ratios of figures measured back to back:
# the i-th figure of one target against the i-th of the other, both from the same repetition.
# Figures that were not measured side by side (the bare tmpfs against the rows without
# options) are compared by their medians.
paired_ratio() {  # KEY_A KEY_B: nothing if either has no figures
  awk -v a="${figures[$1]:-}" -v b="${figures[$2]:-}" "$awk_median"'
    BEGIN {
      na = split(a, x, " "); nb = split(b, y, " ")
      if (!na || !nb) exit
      if (na != nb) { print med(x, na) / med(y, nb); exit }
      for (i = 1; i <= na; i++) r[i] = x[i] / y[i]
      print med(r, na)
    }'
}

echo "quorvel benchmark: $rounds rounds of 3; both multi-threaded with -o"
echo "big_writes,default_permissions except in the rows without options, where each runs as it"
echo "starts by default (the peer single-threaded; quorvel's defaults include default_permissions)."
echo "Figures are medians; ratios are medians of ratios of figures measured back to back."
# row KEY LABEL: quorvel, bindfs and the bare tmpfs, and the ratios; a missing figure is "-".
row() {
  local q b r qb qr raw_key="$1|raw"
  [ -n "${figures[$raw_key]:-}" ] || raw_key="${1#plain-}|raw" # the bare tmpfs has no options
  q=$(median "$1|quorvel") b=$(median "$1|bindfs") r=$(median "$raw_key")
  qb=$(paired_ratio "$1|quorvel" "$1|bindfs") qr=$(paired_ratio "$1|quorvel" "$raw_key")
  awk -v l="$2" -v q="$q" -v b="$b" -v r="$r" -v qb="$qb" -v qr="$qr" 'function f(v, w, p) {
      return v == "" ? sprintf("%" w "s", "-") : sprintf("%" w "." p "f", v) }
    BEGIN { printf "%-44s %s %s %s %s %s\n", l, f(q, 10, 1), f(b, 10, 1), f(r, 10, 1),
      f(qb, 14, 2), f(qr, 11, 2) }'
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
