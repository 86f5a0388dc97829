#!/usr/bin/env bash
# Idle CPU of LV2 instruments hosted without a window: each runs in jalv on a private dummy JACK
# server (48 kHz, 256 frames) with no note; after a settling time the host process's CPU time is read
# from /proc over an interval and given as percent of one core, with its busiest threads and how
# often each woke (voluntary context switches per second).
#   bench/idle-cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 20)
# Q51_IDLE_PEERS lists the other URIs to measure (default synthv1's; "" for none). Q51_CPUS pins
# each host to those cores (taskset list, e.g. 6,7), away from other work.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-20}"
settle=5
q51_uri="https://q51.invalid/lv2/q51"
peers="${Q51_IDLE_PEERS-http://synthv1.sourceforge.net/lv2}"

bundle="$(find "$build" -type d -name 'Q-51.lv2' -print -quit)"
[ -n "$bundle" ] || { echo "no Q-51.lv2 bundle under $build" >&2; exit 1; }
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2"

scratch="$(mktemp -d)"
export Q51_HOME="$scratch/home" # never the user's own settings
export QT_QPA_PLATFORM=offscreen # a peer built on Qt wants a display even without a window
server="q51idle$$"
export JACK_DEFAULT_SERVER="$server"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

jackd --no-realtime --name "$server" -d dummy --rate 48000 --period 256 >"$scratch/jackd.log" 2>&1 &
pids+=($!)
sleep 1

pin=()
[ -n "${Q51_CPUS:-}" ] && pin=(taskset -c "$Q51_CPUS")
ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "$1"; }

measure() {
  local uri="$1"
  # jalv reads commands from stdin: keep it open and empty.
  sleep $((settle + seconds + 5)) | "${pin[@]}" jalv -n "idle" "$uri" >"$scratch/jalv.log" 2>&1 &
  local jalv_pid=$! # a background pipeline's last command
  pids+=("$jalv_pid")
  sleep "$settle"
  [ -n "$jalv_pid" ] && [ -d "/proc/$jalv_pid" ] || { echo "$uri: jalv did not start"; cat "$scratch/jalv.log"; return; }
  declare -A t0 w0
  for task in /proc/"$jalv_pid"/task/*; do
    t0[$task]="$(cpu_ticks "$task/stat")"
    w0[$task]="$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")"
  done
  local p0 p1
  p0="$(cpu_ticks "/proc/$jalv_pid/stat")"
  sleep "$seconds"
  p1="$(cpu_ticks "/proc/$jalv_pid/stat")"
  awk -v d="$((p1 - p0))" -v t="$ticks" -v s="$seconds" -v u="$uri" \
    'BEGIN { printf "%-40s %6.2f %% of a core\n", u, 100 * d / t / s }'
  for task in "${!t0[@]}"; do
    [ -d "$task" ] || continue
    local c w
    c="$(cpu_ticks "$task/stat")"
    w="$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")"
    printf '  %6.2f %%  %7.0f wakeups/s  %s\n' \
      "$(awk -v d="$((c - ${t0[$task]}))" -v t="$ticks" -v s="$seconds" 'BEGIN { print 100 * d / t / s }')" \
      "$(awk -v d="$((w - ${w0[$task]}))" -v s="$seconds" 'BEGIN { print d / s }')" \
      "$(cat "$task/comm")"
  done | sort -rn | head -6
  kill "$jalv_pid" 2>/dev/null || true
  sleep 1
}

measure "$q51_uri"
for peer in $peers; do measure "$peer"; done
