#!/bin/sh
# The smallest window the panel allows is the one the window system and the host are told:
#   1. the standalone's window, which draws its own title bar, publishes a minimum size of the
#      panel's smallest (330 x 254) in JUCE's frame (a 26-pixel title bar in a 4-pixel border);
#   2. in jalv.gtk3 (on a JACK server of its own with the dummy driver) the host window asks for no
#      more than that smallest size and its own controls, and made 500 x 400 the editor follows it.
# Every wait is bounded. Exits 77 (skipped) when a tool is missing.
# Usage: window_minimum_size.sh <app> <LV2 bundle folder's parent> <plugin URI>
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
lv2dir="$2"
uri="$3"
need_tools xvfb-run Xvfb xdotool xprop xwininfo jackd jack_wait jalv.gtk3
scratch_home window-size
export LV2_PATH="$lv2dir:/usr/lib/lv2"
export JACK_DEFAULT_SERVER="q51size-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  app="$1"; home="$2"; uri="$3"
  pid=""; server=""; host=""
  cleanup() {
    for p in $pid $host; do kill "$p" 2>/dev/null || true; done
    for p in $pid $host; do wait "$p" 2>/dev/null || true; done
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  }
  trap cleanup EXIT
  fail() { echo "FAIL: $*"; for f in app jalv; do [ -f "$home/$f.log" ] && { echo "-- $f:"; tail -n 20 "$home/$f.log"; }; done; exit 1; }
  # The minimum size a window publishes, as "W H", or nothing.
  minimum() { xprop -id "$1" WM_NORMAL_HINTS | sed -n "s/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p"; }
  # Waits up to 5 s for the minimum of window $1 to be $2.
  await_minimum() { n=0; while [ "$(minimum "$1")" != "$2" ]; do
      n=$((n + 1)); [ "$n" -gt 50 ] && return 1; sleep 0.1; done; return 0; }

  # 1. The standalone.
  "$app" >"$home/app.log" 2>&1 &
  pid=$!
  win="$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300)" || fail "no standalone window"
  await_minimum "$win" "338 288" || fail "the standalone publishes the minimum \"$(minimum "$win")\", not 338 by 288"
  # JUCE writes the hints afresh when it sizes the window; they are published again.
  xdotool windowsize "$win" 700 500
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH" = 700 ] && [ "$HEIGHT" = 500 ] || fail "the standalone window is $WIDTH x $HEIGHT, not 700 x 500"
  await_minimum "$win" "338 288" || fail "after a resize the standalone publishes \"$(minimum "$win")\""
  echo "ok: the standalone publishes its minimum, 338 by 288"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""

  # 2. jalv.gtk3.
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$home/jackd.log" 2>&1 &
  server=$!
  timeout 15 jack_wait -w -t 10 >/dev/null || fail "no JACK server"
  jalv.gtk3 --no-menu "$uri" >"$home/jalv.log" 2>&1 &
  host=$!
  win="$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300)" || fail "no editor window"
  sleep 2
  set -- $(minimum "$win")
  [ "$#" = 2 ] || fail "the host window publishes no minimum size"
  [ "$1" -le 400 ] && [ "$2" -le 330 ] || fail "the host window asks for at least $1 x $2"
  xdotool windowsize "$win" 500 400
  sleep 1.5
  # The editor, the widest window inside the host window, follows it.
  widest="$(xwininfo -tree -id "$win" | sed -n "s/.* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]*  *+-*[0-9]*+-*[0-9]*\$/\1 \2/p" | sort -n -r | head -n 1)"
  set -- $widest
  [ "$#" = 2 ] || fail "no editor window inside the host window"
  [ "$1" -le 500 ] && [ "$2" -le 400 ] && [ "$1" -ge 330 ] && [ "$2" -ge 254 ] ||
    fail "made 500 x 400, the host window holds an editor of $1 x $2"
  echo "ok: jalv.gtk3 shrinks the editor to $1 x $2"
  exit 0
' window-size "$app" "$home" "$uri"
