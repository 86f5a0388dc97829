#!/usr/bin/env bash
# The build scripts run one job per core, bounded by the machine's memory (1.5 GB a job, at least
# one): a small machine is not sent into swap by as many compilers as it has cores.
# Usage: jobs_by_memory.sh <source folder>
set -eu
root="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# jobs CORES MEMORY_KB: what the scripts choose on such a machine (nproc follows OMP_NUM_THREADS).
jobs() {
  printf 'MemTotal:       %s kB\nMemFree:        1024 kB\n' "$2" >"$scratch/meminfo"
  OMP_NUM_THREADS="$1" Q51_MEMINFO="$scratch/meminfo" Q51_JOBS="" \
    bash -c 'unset Q51_JOBS; source "$1/scripts/common.sh"; echo "$jobs"' _ "$root"
}
failed=0
expect() {
  got="$(jobs "$1" "$2")"
  if [ "$got" != "$3" ]; then
    echo "$1 cores, $2 kB: $got jobs, not $3"
    failed=1
  fi
}
gb=$((1024 * 1024))
expect 8 $((24 * gb)) 8  # the cores bound it
expect 8 $((4 * gb)) 2   # a small machine: the memory does
expect 16 $((8 * gb)) 5
expect 4 $((1 * gb)) 1   # less than one job's share still builds, one at a time
expect 2 $((64 * gb)) 2
[ "$failed" = 0 ] && echo "jobs follow the cores and the memory"
exit "$failed"
