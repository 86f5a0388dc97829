# Sourced by the other scripts: where things build and how many jobs to run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Jobs at once: one per core, but no more than the machine's memory holds. The largest compiler
# of the build (JUCE's gui_basics unit) needs 1.23 GB, so each job is given 1.5 GB; a
# machine with less than that still runs one. Q51_JOBS, when set, is taken as it is (and
# Q51_MEMINFO stands for /proc/meminfo in the scripts' own test).
jobs_for_this_machine() {
  local cores mem_kb
  cores="$(nproc 2>/dev/null || echo 2)"
  mem_kb="$(awk '/^MemTotal:/ { print $2 }' "${Q51_MEMINFO:-/proc/meminfo}" 2>/dev/null || true)"
  local by_memory=$(( ${mem_kb:-0} / (1536 * 1024) ))
  [ "$by_memory" -ge 1 ] || by_memory=1
  echo $(( cores < by_memory ? cores : by_memory ))
}
jobs="${Q51_JOBS:-$(jobs_for_this_machine)}"

# The project's own switches at their defaults. A folder's cache keeps whatever the last script
# set there, so each configuration passes all of them, then what it changes.
project_options=(-DQ51_WITH_JUCE=ON -DQ51_TESTS=ON -DQ51_BENCH=ON -DQ51_FUZZ=OFF -DQ51_SANITIZE=)

# The compiler cache, when installed: a developer's build warms the test run, and a second test
# run compiles only what changed. Paths are hashed relative to the checkout (and debug info does
# not pin the folder), so clones at other paths share the cache. Looked up when a folder is
# configured, not when this file is sourced: on a fresh machine setup.sh installs ccache in between.
# Sets the array `cache`.
compiler_cache_options() {
  if command -v ccache >/dev/null; then
    cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  else
    cache=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
  fi
}
# The test programs reuse precompiled headers, which ccache caches only with this sloppiness.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros

# configure DIR [cmake options...]: configures DIR with the project's switches and the options
# given (later ones win).
configure() {
  local dir="$1"; shift
  local cache
  compiler_cache_options
  cmake -S "$root" -B "$root/$dir" -G Ninja "${project_options[@]}" "${cache[@]}" "$@" >/dev/null
}

# build DIR [targets...]: builds the targets named, or everything.
build() {
  local dir="$1"; shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$root/$dir" -j "$jobs" "${targets[@]}"
}

# configure_build DIR [cmake options...]: configures DIR, then builds everything in it.
configure_build() {
  local dir="$1"
  configure "$@"
  build "$dir"
}

# run_tests DIR [ctest options...]: runs the folder's tests; finding none is a failure.
run_tests() {
  local dir="$1"; shift
  ctest --test-dir "$root/$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}

# stage NAME COMMAND...: runs one stage of a script and prints its wall time, also kept in
# stage_times for a summary.
stage_times=()
stage() {
  local name="$1"; shift
  echo "== $name"
  local start=$SECONDS
  "$@"
  local took=$((SECONDS - start))
  local line
  line="$(printf '%-38s %3d min %02d s' "$name" $((took / 60)) $((took % 60)))"
  echo "-- $line"
  stage_times+=("$line")
}

# print_stage_times: the wall time of every stage run so far.
print_stage_times() {
  echo "== wall time by stage ($jobs jobs)"
  printf '   %s\n' "${stage_times[@]}"
}
