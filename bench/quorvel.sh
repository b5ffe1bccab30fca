#!/usr/bin/env bash
# quorvel against its peer bindfs and the bare tmpfs. Usage: bench/quorvel.sh BUILD_DIR
#
# Both FUSE file systems run multi-threaded with the same FUSE options (-o big_writes) on
# roots on one tmpfs; the rounds alternate quorvel, bindfs, raw so that drift hits all three
# alike, and the median of the rounds counts. Reclamation, quorvel only (the peer has nothing
# like it): one-page files with distinct old times fill a tmpfs exactly; a writer then writes
# new one-page files, so that every write makes one pass, which deletes one file.
set -euo pipefail

build=$(realpath "${1:?usage: bench/quorvel.sh BUILD_DIR}")
quorvel=$build/quorvel
helper=$build/bench/quorvel_bench
rounds=${QVL_BENCH_ROUNDS:-5}
seq_mib=256
small_count=5000
reclaim_seconds=2
fuse_options=(-o big_writes)

if [ "$(id -u)" -ne 0 ]; then
  echo "quorvel benchmark skipped: it mounts tmpfs and FUSE file systems and needs root"
  exit 0
fi
for tool in "$quorvel" "$helper"; do
  [ -x "$tool" ] || { echo "quorvel benchmark: $tool is not built" >&2; exit 1; }
done
command -v bindfs >/dev/null || { echo "quorvel benchmark: bindfs is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/quorvel-bench-XXXXXX)
cleanup() {
  for m in "$work"/mnt-*; do mountpoint -q "$m" && umount -l "$m"; done
  for d in "$work"/dev*; do mountpoint -q "$d" && umount -l "$d"; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_mounted() {  # mount point, 1 to wait for it to appear, 0 to disappear
  for _ in $(seq 500); do
    if mountpoint -q "$1"; then [ "$2" = 1 ] && return 0; else [ "$2" = 0 ] && return 0; fi
    sleep 0.01
  done
  echo "quorvel benchmark: $1 did not $([ "$2" = 1 ] && echo mount || echo unmount)" >&2
  exit 1
}

# mount_target TARGET ROOT: mounts the target over ROOT and prints the directory to use.
mount_target() {
  local target=$1 root=$2 mnt=$work/mnt-$1
  mkdir -p "$mnt"
  case $target in
    quorvel) "$quorvel" "${fuse_options[@]}" "$root" "$mnt" 2>/dev/null ;;
    bindfs) bindfs --no-allow-other --multithreaded "${fuse_options[@]}" "$root" "$mnt" ;;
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

median() {
  tr ' ' '\n' <<<"${figures[$1]}" | grep . | sort -g | awk '{v[NR] = $1} END {
    print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ---- Throughput rows, on one tmpfs --------------------------------------------------------
mkdir -p "$work/dev"
mount -t tmpfs -o size=1g tmpfs "$work/dev"
for t in "${targets[@]}"; do mkdir -p "$work/dev/$t"; done

for round in $(seq "$rounds"); do
  for t in "${targets[@]}"; do
    dir=$(mount_target "$t" "$work/dev/$t")
    keep seqwrite "$t" "$("$helper" seqwrite "$dir/seq.bin" "$seq_mib")"
    keep seqread "$t" "$("$helper" seqread "$dir/seq.bin")"
    rm -f "$dir/seq.bin"
    keep smallfiles "$t" "$("$helper" smallfiles "$dir" "$small_count")"
    unmount_target "$t"
  done
done
umount "$work/dev"

# ---- Reclamation rows: a full device of N one-page files ----------------------------------
for files in 1000 10000; do
  mkdir -p "$work/dev-$files"
  for round in $(seq "$rounds"); do
    # Exactly the room the files take; directories take none on a tmpfs.
    mount -t tmpfs -o "size=$((files * 4096))" tmpfs "$work/dev-$files"
    mkdir "$work/dev-$files/root"
    "$helper" populate "$work/dev-$files/root" "$files"
    dir=$(mount_target quorvel "$work/dev-$files/root")
    keep "reclaim$files" quorvel "$("$helper" reclaim "$dir" "$reclaim_seconds")"
    unmount_target quorvel
    umount "$work/dev-$files"
  done
done

# ---- Table --------------------------------------------------------------------------------
echo "quorvel benchmark: median of $rounds rounds; FUSE options: ${fuse_options[*]}, multi-threaded"
printf '%-42s %10s %10s %10s %12s %9s\n' row quorvel bindfs raw quorvel/bindfs quorvel/raw
row() {  # key, label
  local q b r
  q=$(median "$1|quorvel") b=$(median "$1|bindfs") r=$(median "$1|raw")
  awk -v l="$2" -v q="$q" -v b="$b" -v r="$r" \
    'BEGIN { printf "%-42s %10.1f %10.1f %10.1f %12.2f %9.2f\n", l, q, b, r, q / b, q / r }'
}
quorvel_row() {  # key, label
  awk -v l="$2" -v q="$(median "$1|quorvel")" \
    'BEGIN { printf "%-42s %10.1f %10s %10s %12s %9s\n", l, q, "-", "-", "-", "-" }'
}
row seqwrite "sequential write, 1 MiB writes (MiB/s)"
row seqread "sequential read, 1 MiB reads (MiB/s)"
row smallfiles "create+stat+unlink, $small_count files (files/s)"
quorvel_row reclaim1000 "reclamation passes, 1,000 files (passes/s)"
quorvel_row reclaim10000 "reclamation passes, 10,000 files (passes/s)"
