#!/usr/bin/env bash
# Fails when a colour is given by value anywhere in the code that paints (the views, the gallery
# in src/tools, the plugin's editor) outside the two tables that hold them: Palette and
# FixedColours (src/ui/support). Named JUCE constants (juce::Colours::black …) and
# colours derived from a table entry (withAlpha, brighter …) are fine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tables='^src/ui/support/(Palette|FixedColours)\.(h|cpp):'
# Colour constructors and factories given values, ARGB literals, and the palette's own maker.
pattern='(^|[^A-Za-z_])Colour(\s+[A-Za-z_][A-Za-z0-9_]*)?\s*[({]\s*(0x|[0-9(])|from(Float)?RGBA?\s*\(|fromHSV\s*\(|fromHSL\s*\(|greyLevel\s*\(|makeColor\s*\(|0x[fF]{2}[0-9a-fA-F]{6}\b'
cd "$root"
found="$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" src/ui src/tools src/plugin | grep -vE "$tables" || true)"
if [ -n "$found" ]; then
  echo "colours given outside Palette and FixedColours (src/ui/support):"
  echo "$found"
  exit 1
fi
echo "no colour literals outside the colour tables"
