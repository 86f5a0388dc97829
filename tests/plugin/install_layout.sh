#!/bin/sh
# cmake --install puts every file where the README says, with the bundles' folders worked out from
# the prefix given when installing: a prefix inside the home (whose path holds characters that a
# regular expression would read) puts them in ~/.lv2 and ~/.vst3; any other prefix, staged with
# DESTDIR, in <prefix>/lib/lv2 and <prefix>/lib/vst3, and nothing lands outside the stage. The
# desktop entry runs the program and shows the icon by their installed paths (without DESTDIR).
# Usage: install_layout.sh <build folder>
set -eu
build="$1"
scratch_root="${Q51_TEST_TMP:-/tmp}"
mkdir -p "$scratch_root"
scratch="$(mktemp -d "$scratch_root/install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
home="$scratch/c++ home.x"
mkdir -p "$home"

# Fails unless every file named exists.
expect() {
  for f in "$@"; do
    [ -f "$f" ] || { echo "not installed: $f"; echo "installed:"; find "$scratch" -type f; exit 1; }
  done
}
# The desktop entry starts the program by the path it was installed at (quoted as the entry's
# rules ask when it holds a blank) and shows the installed icon: desktop_entry FILE EXEC ICON.
desktop_entry() {
  entry="$1"
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  icon_line="$(sed -n 's/^Icon=//p' "$entry")"
  [ "$exec_line" = "$2" ] || { echo "desktop entry: Exec=$exec_line, not $2"; exit 1; }
  [ "$icon_line" = "$3" ] || { echo "desktop entry: Icon=$icon_line, not $3"; exit 1; }
}
installed() {
  prefix="$1"; lv2="$2"; vst3="$3"
  expect "$prefix/bin/q51" "$prefix/bin/q51-render" "$prefix/bin/q51-patches" \
    "$prefix/share/applications/q51.desktop" "$prefix/share/icons/hicolor/scalable/apps/q51.svg" \
    "$lv2/Q-51.lv2/manifest.ttl" "$lv2/Q-51.lv2/dsp.ttl" "$lv2/Q-51.lv2/ui.ttl" "$lv2/Q-51.lv2/libQ-51.so" \
    "$vst3/Q-51.vst3/Contents/$(uname -m)-linux/Q-51.so"
  [ -x "$lv2/Q-51.lv2/libQ-51.so" ] && [ -x "$prefix/bin/q51" ] || { echo "not executable"; exit 1; }
}

HOME="$home" cmake --install "$build" --prefix "$home/.local" >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
installed "$home/.local" "$home/.lv2" "$home/.vst3"
desktop_entry "$home/.local/share/applications/q51.desktop" "\"$home/.local/bin/q51\"" \
  "$home/.local/share/icons/hicolor/scalable/apps/q51.svg"
echo "for one user: $(find "$home" -type f | wc -l) files"

before="$(find "$home" | sort)"
stage="$scratch/stage"
HOME="$home" DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
installed "$stage/usr" "$stage/usr/lib/lv2" "$stage/usr/lib/vst3"
desktop_entry "$stage/usr/share/applications/q51.desktop" /usr/bin/q51 /usr/share/icons/hicolor/scalable/apps/q51.svg
[ "$(find "$home" | sort)" = "$before" ] || { echo "a staged install wrote into the home"; exit 1; }
echo "staged: $(find "$stage" -type f | wc -l) files"
