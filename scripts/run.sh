#!/usr/bin/env bash
# Installs what is needed, builds Q-51 and starts the instrument.
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
configure_build build -DCMAKE_BUILD_TYPE=Release -DQ51_TESTS=OFF -DQ51_BENCH=OFF
exec "$root/build/src/tools/q51-patches" "$@"
