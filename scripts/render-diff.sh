#!/usr/bin/env bash
# Compares the sound of two builds of q51-render: every factory patch as a chord, and moving-pitch
# cases (vibrato, glide, both, the arpeggiator gliding), each at several block sizes and two sample
# rates, with the voices' random detune fixed. Prints the largest sample difference of each case in
# dBFS and the worst of all; fails when the worst is above LIMIT_DB (default -120).
#   scripts/render-diff.sh BEFORE/q51-render AFTER/q51-render
set -euo pipefail
before="$1"
after="$2"
limit="${LIMIT_DB:--120}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Moving-pitch patches: the default patch with the values that differ.
cat >"$work/vibrato.json" <<'EOF'
{"name": "VIBRATO", "dcoLfo": 0.12, "lfoRate": 0.55}
EOF
cat >"$work/vibrato-deep.json" <<'EOF'
{"name": "VIBRATO DEEP", "dcoLfo": 1.0, "lfoRate": 1.0, "lfoDelay": 0.4, "dcoSpread": 0.6, "pulseOn": 1}
EOF
cat >"$work/glide.json" <<'EOF'
{"name": "GLIDE", "glide": 0.3}
EOF
cat >"$work/glide-vibrato.json" <<'EOF'
{"name": "GLIDE VIBRATO", "glide": 0.6, "dcoLfo": 0.3, "lfoRate": 0.7}
EOF
cat >"$work/glide-arp.json" <<'EOF'
{"name": "GLIDE ARP", "glide": 0.25, "arpOn": 1, "dcoLfo": 0.12}
EOF

# The factory patches' names, from q51-patches beside either build.
patches="$(dirname "$after")/q51-patches"
[ -x "$patches" ] || patches="$(dirname "$before")/q51-patches"
[ -x "$patches" ] || { echo "q51-patches is not beside either q51-render"; exit 1; }
cases=()
while IFS= read -r line; do
  case "$line" in
    "  "*) cases+=("--patch=$(sed -E 's/^  (.*[^ ]) +[A-Z]+$/\1/' <<<"$line")") ;;
  esac
done < <("$patches")
for f in vibrato vibrato-deep glide glide-vibrato glide-arp; do
  cases+=("--patch-file=$work/$f.json")
done

worst=-inf
for rate in 44100 96000; do
  for block in 32 64 256 1000; do
    for c in "${cases[@]}"; do
      args=(--notes 48,55,60,64 --length 3 --rate "$rate" --block "$block" --seed 7 --format float)
      "$before" "${c%%=*}" "${c#*=}" "${args[@]}" -o "$work/a.wav" >/dev/null
      "$after" "${c%%=*}" "${c#*=}" "${args[@]}" -o "$work/b.wav" >/dev/null
      db="$(python3 - "$work/a.wav" "$work/b.wav" <<'EOF'
import array, math, sys

def samples(path):
    data = open(path, "rb").read()
    i = 12
    while data[i:i + 4] != b"data":
        i += 8 + int.from_bytes(data[i + 4:i + 8], "little")
    n = int.from_bytes(data[i + 4:i + 8], "little")
    return array.array("f", data[i + 8:i + 8 + n])

a, b = samples(sys.argv[1]), samples(sys.argv[2])
if len(a) != len(b):
    print("length")
else:
    d = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    print(f"{20 * math.log10(d):.1f}" if d > 0 else "-inf")
EOF
)"
      name="${c#*=}"
      printf '%6s Hz %5s frames  %-22s %s dBFS\n' "$rate" "$block" "$(basename "$name" .json)" "$db"
      if [ "$db" = "length" ]; then worst=999; continue; fi
      if [ "$db" != "-inf" ] && python3 -c "import sys; sys.exit(0 if $db > float('$worst') else 1)"; then worst="$db"; fi
    done
  done
done
echo "worst: $worst dBFS (limit $limit)"
python3 -c "import sys; sys.exit(0 if float('$worst') <= $limit else 1)"
