# Sourced by the other scripts: where things build and how many jobs to run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# The project's own switches at their defaults. A folder's cache keeps whatever the last script
# set there, so each configuration passes all of them, then what it changes.
project_options=(-DQ51_WITH_JUCE=ON -DQ51_TESTS=ON -DQ51_BENCH=ON -DQ51_FUZZ=OFF -DQ51_SANITIZE=)

# configure_build DIR [cmake options...]: configures DIR with the project's switches and the options
# given (later ones win), then builds everything in it.
configure_build() {
  local dir="$1"; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja "${project_options[@]}" "$@" >/dev/null
  cmake --build "$root/$dir" -j "$jobs"
}

# run_tests DIR [ctest options...]: runs the folder's tests; finding none is a failure.
run_tests() {
  local dir="$1"; shift
  ctest --test-dir "$root/$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}
