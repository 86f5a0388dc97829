#!/bin/sh
# Runs the LV2 bundle in jalv on a JACK server with the dummy driver (no sound card needed), feeds
# it notes from jack_midiseq, records its output with jack_rec and checks the recording is audible.
# Usage: jalv_under_jack.sh <LV2 bundle folder's parent> <plugin URI> <wav level checker>
set -eu
lv2dir="$1"
uri="$2"
checker="$3"
scratch="${Q51_TEST_TMP:-/tmp}"
mkdir -p "$scratch"
work="$(mktemp -d "$scratch/jalv-XXXXXX")"
export HOME="$work" Q51_HOME="$work/q51" LV2_PATH="$lv2dir:/usr/lib/lv2"
export JACK_DEFAULT_SERVER="q51-test-$$"
export JACK_NO_AUDIO_RESERVATION=1

server=""
clients=""
cleanup() {
  # Clients first, so the server need not wait for them to leave.
  for pid in $clients; do kill "$pid" 2>/dev/null || true; done
  for pid in $clients; do wait "$pid" 2>/dev/null || true; done
  exec 3>&- 2>/dev/null || true
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
server="$!"
jack_wait -w -t 10 >/dev/null

# jalv reads commands from stdin and quits at its end: give it a pipe this script holds open.
mkfifo "$work/commands"
jalv -x -n q51 "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
clients="$! $clients"
exec 3>"$work/commands"
for _ in $(seq 50); do
  jack_lsp 2>/dev/null | grep -q '^q51:in$' && break
  sleep 0.1
done

# A note of a quarter second every half second, two notes deep.
jack_midiseq seq 24000 0 60 12000 4000 64 12000 >"$work/seq.log" 2>&1 &
clients="$! $clients"
for _ in $(seq 50); do
  jack_lsp 2>/dev/null | grep -q '^seq:out$' && break
  sleep 0.1
done
jack_connect seq:out q51:in

jack_rec -f "$work/out.wav" -d 2 -b 16 q51:audio_out_1 q51:audio_out_2 >"$work/rec.log" 2>&1
if ! "$checker" "$work/out.wav"; then
  echo "jalv:"; cat "$work/jalv.log"
  exit 1
fi
