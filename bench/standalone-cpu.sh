#!/usr/bin/env bash
# CPU of the standalone app with its panel open: it runs on a virtual X display over a scratch home,
# playing into a private dummy JACK server (48 kHz, 256 frames), and, after a settling time, its CPU time is read from /proc over an interval, first with no note
# and then with one note held (the A key pressed through xdotool and held; typing plays notes while
# TYPE is lit). Figures are percent of one core, with the busiest threads.
#   bench/standalone-cpu.sh [APP] [SECONDS] [RUNS]   (defaults: the build's Q-51, 10, 3)
# With several runs it prints each and the medians. Nothing outside the scratch home is touched.
# Q51_CPUS pins the app to those cores (taskset list, e.g. 6,7), away from other work.
# Q51_DISPLAY runs it on that X display (with a key repeat on) instead of a fresh virtual one, and
# Q51_JACK_NAME names the dummy JACK server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$root/build/src/plugin/Q51Plugin_artefacts/Release/Standalone/Q-51}"
seconds="${2:-10}"
runs="${3:-3}"
settle=4
[ -x "$app" ] || { echo "no app at $app" >&2; exit 1; }

if [ -z "${Q51_CPU_INNER:-}" ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  export Q51_CPU_INNER=1 Q51_CPU_SCRATCH="$scratch"
  if [ -n "${Q51_DISPLAY:-}" ]; then
    export DISPLAY="$Q51_DISPLAY"
    exec "$0" "$app" "$seconds" "$runs"
  fi
  exec xvfb-run -a -s "-screen 0 1400x900x24" "$0" "$app" "$seconds" "$runs"
fi

scratch="$Q51_CPU_SCRATCH"
export JACK_DEFAULT_SERVER="${Q51_JACK_NAME:-q51cpu$$}"
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy --rate 48000 --period 256 >"$scratch/jackd.log" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null || true' EXIT
sleep 1
pin=()
[ -n "${Q51_CPUS:-}" ] && pin=(taskset -c "$Q51_CPUS")
ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1"; }
percent() { awk -v d="$1" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / t / s }'; }

# sample PID LABEL: percent of a core over the interval, then the busiest threads.
sample() {
  local pid="$1" label="$2"
  declare -A t0
  for task in /proc/"$pid"/task/*; do t0[$task]="$(cpu_ticks "$task/stat" 2>/dev/null || echo 0)"; done
  local p0 p1
  p0="$(cpu_ticks "/proc/$pid/stat")"
  sleep "$seconds"
  p1="$(cpu_ticks "/proc/$pid/stat")"
  local total
  total="$(percent $((p1 - p0)))"
  echo "$label $total %" >&2
  echo "$total"
  for task in "${!t0[@]}"; do
    [ -d "$task" ] || continue
    printf '    %6s %%  %s\n' "$(percent $(($(cpu_ticks "$task/stat") - ${t0[$task]})))" "$(cat "$task/comm")"
  done | sort -rn | head -4 >&2
}

idle=() held=()
for run in $(seq "$runs"); do
  home="$scratch/run$run"
  mkdir -p "$home"
  HOME="$home" Q51_HOME="$home/q51" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    "${pin[@]}" "$app" >"$home/app.log" 2>&1 &
  pid=$!
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || { echo "the app exited:"; cat "$home/app.log"; exit 1; }
  window="$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && { xdotool windowfocus --sync "$window"; xdotool mousemove --window "$window" 5 5; } 2>/dev/null || true
  idle+=("$(sample "$pid" "run $run, idle:")")
  xdotool keydown a
  sleep 1
  held+=("$(sample "$pid" "run $run, one held note:")")
  xdotool keyup a
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median of $runs runs, ${seconds} s each: idle $(median "${idle[@]}") % of a core, one held note $(median "${held[@]}") %"
