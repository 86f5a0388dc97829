#!/usr/bin/env bash
# Installs what is needed, builds Q-51 and starts the instrument (the standalone app).
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
configure_build build -DCMAKE_BUILD_TYPE=Release -DQ51_WITH_JUCE=ON -DQ51_TESTS=OFF -DQ51_BENCH=OFF
exec "$root/build/src/plugin/Q51Plugin_artefacts/Release/Standalone/Q-51" "$@"
