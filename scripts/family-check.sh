#!/usr/bin/env bash
# Fails when a view family includes a family above it. The families of src/ui, lowest first; each
# may include only itself and those before it, and so may the tests in tests/ui/<family>. Tests
# that span families live at the root of tests/ui.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
families="support kit display keyboard frontpanel partface pattern overlays manual shell"
cd "$root"
bad="$(grep -rnE --include='*.h' --include='*.cpp' '#include "ui/[a-z]+/' src/ui tests/ui |
  awk -v families="$families" '
    BEGIN { n = split(families, f, " "); for (i = 1; i <= n; i++) rank[f[i]] = i }
    {
      split($0, path, "/"); own = path[3]          # src/ui/<family>/… or tests/ui/<family>/…
      if (!(own in rank)) next                     # a test at the root of tests/ui
      match($0, /#include "ui\/[a-z]+\//); inc = substr($0, RSTART + 13, RLENGTH - 14)
      if (!(inc in rank) || rank[inc] > rank[own]) print
    }')"
for dir in src/ui/*/; do
  name="$(basename "$dir")"
  case " $families " in *" $name "*) ;; *) bad+=$'\n'"src/ui/$name: a folder that is no family of the list" ;; esac
done
if [ -n "$bad" ]; then
  echo "view families including a family above them (lowest first: $families):"
  echo "$bad"
  exit 1
fi
echo "every view family includes only itself and the families below it"
