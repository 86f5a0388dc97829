#!/usr/bin/env bash
# Installs every Debian package Q-51 needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  nlohmann-json3-dev libsndfile1-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source
  libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  fonts-roboto-unhinted fonts-jetbrains-mono fonts-dejavu-core fonts-dejavu-extra fonts-noto-mono
  lv2-dev liblilv-dev lilv-utils sordi jalv jackd2
  synthv1-lv2
  xvfb xauth xdotool x11-xkb-utils x11-utils ccache clang-format python3
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: every package is installed"
fi
