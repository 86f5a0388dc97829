#!/usr/bin/env bash
# Installs what is needed, builds every configuration CI checks and runs every test.
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"

# The layers without JUCE, under AddressSanitizer and UndefinedBehaviorSanitizer.
echo "== sanitizer build (address, undefined)"
configure_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ51_WITH_JUCE=OFF -DQ51_BENCH=OFF \
  -DQ51_SANITIZE=address,undefined
run_tests build-asan -LE gui

# The tests that share state across threads, under ThreadSanitizer.
echo "== sanitizer build (thread)"
configure_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ51_WITH_JUCE=OFF -DQ51_BENCH=OFF \
  -DQ51_SANITIZE=thread
TSAN_OPTIONS="halt_on_error=1" run_tests build-tsan -L threads

# Fuzz the readers of outside input for a bounded time.
if command -v clang++ >/dev/null; then
  echo "== fuzzing"
  configure_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQ51_WITH_JUCE=OFF -DQ51_BENCH=OFF -DQ51_TESTS=OFF -DQ51_FUZZ=ON
  for fuzzer in "$root"/build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    corpus="$root/build-fuzz/corpus/$(basename "$fuzzer")"
    mkdir -p "$corpus"
    echo "-- $(basename "$fuzzer")"
    "$fuzzer" -max_total_time="${Q51_FUZZ_SECONDS:-60}" -max_len=65536 -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
  done
fi

# The full build with plugins and the app; its summary closes the run.
echo "== release build"
configure_build build -DCMAKE_BUILD_TYPE=Release
run_tests build
