#!/usr/bin/env bash
# Installs what is needed, builds every configuration CI checks and runs every test. Each stage
# prints its wall time, and the run closes with all of them.
source "$(dirname "$0")/common.sh"
total_start=$SECONDS
stage "setup" bash "$root/scripts/setup.sh"

# Checks of the sources themselves, before anything is built (clang-format comes from setup).
stage "format (clang-format)" bash "$root/scripts/format-check.sh"
stage "colours only from the tables" bash "$root/scripts/colour-check.sh"
stage "layers in order" python3 "$root/scripts/layer_check.py"

# The sanitizer builds at -Og with line tables only: reports still name file and line, they compile
# markedly faster than at -O1 (JUCE's modules by about a quarter) and their tests run as fast. At
# -O0, no faster to build, GCC's undefined-behaviour check reports a null load in std::bit_cast of
# vector types that is not there. GCC's maybe-uninitialized check guesses wrong below -O2 (the
# Release build keeps it).
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG -Wno-maybe-uninitialized"
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG")

# The layers without JUCE, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan=("${sanitizer_flags[@]}" -DQ51_WITH_JUCE=OFF -DQ51_BENCH=OFF -DQ51_SANITIZE=address,undefined)
stage "sanitizer build (address, undefined)" configure_build build-asan "${asan[@]}"
stage "sanitizer tests (address, undefined)" run_tests build-asan -LE gui

# The tests that start threads, under ThreadSanitizer: only those are built. JUCE is on, so the
# plugin's and the views' threads are seen too (JUCE itself is built with the sanitizer); the views
# that follow the screen get a virtual X display, as in the release tests.
tsan=("${sanitizer_flags[@]}" -DQ51_WITH_JUCE=ON -DQ51_BENCH=OFF -DQ51_SANITIZE=thread)
configure build-tsan "${tsan[@]}"
stage "sanitizer build (thread)" build build-tsan q51_threads_tests
TSAN_OPTIONS="halt_on_error=1" stage "sanitizer tests (thread)" xvfb-run -a -s "-screen 0 1280x800x24" \
  bash -c 'source "$1/scripts/common.sh"; run_tests build-tsan -L threads' _ "$root"

# Fuzz the readers of outside input for a bounded time, the fuzzers side by side.
fuzz_one() {
  local fuzzer="$1"
  local corpus="$root/build-fuzz/corpus/$(basename "$fuzzer")"
  mkdir -p "$corpus"
  local log
  log="$("$fuzzer" -max_total_time="${Q51_FUZZ_SECONDS:-60}" -max_len=65536 -print_final_stats=0 \
    "$corpus" 2>&1)" || { echo "-- $(basename "$fuzzer") FAILED"; echo "$log" | tail -n 40; return 1; }
  echo "-- $(basename "$fuzzer"): $(echo "$log" | tail -n 1)"
}
fuzz_all() {
  local fuzzers=()
  for fuzzer in "$root"/build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
  done
  [ ${#fuzzers[@]} -gt 0 ] || { echo "no fuzz targets were built"; return 1; }
  export -f fuzz_one
  export root
  printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
}
if command -v clang++ >/dev/null; then
  configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQ51_WITH_JUCE=OFF -DQ51_BENCH=OFF -DQ51_TESTS=OFF -DQ51_FUZZ=ON
  stage "fuzz build" build build-fuzz q51_fuzzers
  stage "fuzzing" fuzz_all
fi

# The full build with plugins and the app; its tests close the run, on a virtual X display of
# their own (views that follow the screen get their frames from it).
stage "release build" configure_build build -DCMAKE_BUILD_TYPE=Release
stage "release tests" xvfb-run -a -s "-screen 0 1280x800x24" bash -c 'source "$1/scripts/common.sh"; run_tests build' _ "$root"

print_stage_times
took=$((SECONDS - total_start))
printf '   %-38s %3d min %02d s\n' "total" $((took / 60)) $((took % 60))
