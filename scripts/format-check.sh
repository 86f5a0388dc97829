#!/usr/bin/env bash
# Fails when a C++ file under src, tests or bench differs from what clang-format (.clang-format)
# makes of it. To fix: clang-format -i on the files named.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh)"; exit 1; }
mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
# One clang-format per file, side by side; each prints the name of a file that differs.
jobs="$(nproc 2>/dev/null || echo 2)"
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -I{} sh -c 'clang-format --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' _ {} |
  sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "${#bad[@]} of ${#files[@]} files differ from .clang-format:"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
