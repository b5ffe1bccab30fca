# Sourced by the quorvel benchmarks (bench/quorvel.sh, bench/reclaim.sh).

# bench_ready NAME TOOL...: ends the benchmark with a note (status 0) unless it runs as root,
# which mounting needs, and fails it unless every tool is built.
bench_ready() {
  local name=$1 tool
  shift
  if [ "$(id -u)" -ne 0 ]; then
    echo "$name skipped: it mounts tmpfs and FUSE file systems and needs root"
    exit 0
  fi
  for tool; do
    [ -x "$tool" ] || { echo "$name: $tool is not built" >&2; exit 1; }
  done
}

# wait_mounted MOUNT_POINT 1|0: waits up to 5 s for a mount there to appear (1) or to go (0);
# says so and fails when it does not.
wait_mounted() {
  for _ in $(seq 500); do
    if mountpoint -q "$1"; then [ "$2" = 1 ] && return 0; else [ "$2" = 0 ] && return 0; fi
    sleep 0.01
  done
  echo "quorvel benchmark: $1 did not $([ "$2" = 1 ] && echo mount || echo unmount)" >&2
  return 1
}
