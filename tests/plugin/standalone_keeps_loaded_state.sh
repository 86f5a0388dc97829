#!/bin/sh
# The standalone app keeps a sound loaded from a saved state across a restart, without an audio
# device or (with "jack") on a JACK server with the dummy driver, whose patch mirror then runs too.
# The shared current patch holds another sound ("BEFORE LOAD") when the app starts.
#   1. Options > Load a saved state... on a FIFO says it couldn't read the file, at once; the sound
#      stays (a reader that opened the FIFO would hang the app: the wait for the message is bounded).
#   2. The same on a state file holding "LOADED STATE" loads it; the close button quits.
#   3. The next run starts on the loaded sound and saves it, not the sound from before the load.
# Usage: standalone_keeps_loaded_state.sh <app> <StandaloneState helper> [jack]
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
helper="$2"
device="${3:-none}"
tools="xvfb-run Xvfb xdotool"
[ "$device" = jack ] && tools="$tools jackd jack_wait jack_lsp"
need_tools $tools
scratch_home loaded-state
server=""
if [ "$device" = jack ]; then
  export JACK_DEFAULT_SERVER="${Q51_JACK_SERVER:-q51-test-$$}" JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$home/jackd.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
  trap 'exit 1' HUP INT PIPE TERM
  jack_wait -w -t 10 >/dev/null || { echo "the JACK server did not start"; exit 1; }
else
  # No JACK server and no sound card: the app runs without an audio device.
  export JACK_NO_START_SERVER=1
fi

xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  # No -e: every step that matters is checked and says what failed.
  set -u
  app="$1"; helper="$2"; home="$3"; device="$4"
  settings="$Q51_HOME/config/Q-51.settings"
  pid=""
  fail() {
    echo "FAIL: $*"; echo "-- app output:"; tail -n 20 "$home/app.log"
    command -v import >/dev/null && import -window root "$home/failed.png" && echo "-- screen: $home/failed.png"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
  }
  # Starts the app and waits for its window; sets X, Y, WIDTH and HEIGHT.
  start() {
    "$app" >>"$home/app.log" 2>&1 &
    pid=$!
    window=$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$") || fail "no window"
    sleep 2
    geometry=$(xdotool getwindowgeometry --shell "$window") || fail "the window went"
    eval "$geometry"
    if [ "$device" = jack ]; then
      for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q "^Q-51:out_1\$" && return 0; sleep 0.1; done
      fail "the app is not on the JACK server"
    fi
  }
  # Presses the close button, the rightmost of the title bar, and waits for the app to quit.
  close() {
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
    wait "$pid" || true
    pid=""
  }
  # Waits up to 5 s for the shared current patch to be named $1.
  await_shared() {
    for _ in $(seq 50); do
      [ "$("$helper" shared-current 2>/dev/null || true)" = "$1" ] && return 0
      sleep 0.1
    done
    return 1
  }

  # Waits up to 5 s for a visible window named $1.
  await_window() { sh "$Q51_VISIBLE_WINDOW" "$1" 50 >/dev/null; }

  # Options, at the left of the title bar, opens its menu where it is pressed; the mouse then
  # leaves it, so only the keys choose: the third item is "Load a saved state...". Waits for the
  # chooser window; tries again (three times at most) when the menu missed a key.
  open_chooser() {
    for _ in 1 2 3; do
      xdotool mousemove $((X + 37)) $((Y + 14)) click 1
      sleep 0.5
      xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 60))
      sleep 0.2
      xdotool key --delay 100 Down Down Down
      sleep 0.2
      xdotool key Return
      await_window "^Load a saved state\$" && return 0
      xdotool key Escape
      sleep 0.5
    done
    return 1
  }

  "$helper" set-current "BEFORE LOAD" && "$helper" write-state "$home/saved.state" "LOADED STATE" &&
    mkfifo "$home/pipe.state" && mkdir -p "$(dirname "$settings")" &&
    "$helper" last-state "$settings" "$home/pipe.state" || fail "the scratch home could not be set up"
  start
  open_chooser || fail "the chooser did not open"
  sleep 0.5
  xdotool key Return
  await_window "^Error whilst loading\$" ||
    fail "a FIFO chosen as a saved state gave no message (the app waits on it)"
  xdotool key Return
  [ "$("$helper" shared-current)" = "BEFORE LOAD" ] || fail "the FIFO changed the sound"
  close
  echo "a FIFO: refused with a message"

  "$helper" last-state "$settings" "$home/saved.state" || fail "the state file could not be offered"
  start
  open_chooser || fail "the chooser did not open"
  # It opens on the state file; Return opens that.
  sleep 0.5
  xdotool key Return
  await_shared "LOADED STATE" || fail "the loaded state is not the shared current patch: $("$helper" shared-current || true)"
  close
  first=$("$helper" saved "$settings") || fail "the first run saved no state"
  echo "first run: loaded and saved \"$first\""
  [ "$first" = "LOADED STATE" ] || fail "the first run did not load the state"

  start
  close
  second=$("$helper" saved "$settings") || fail "the second run saved no state"
  shared=$("$helper" shared-current) || fail "no shared current patch"
  echo "second run saved: \"$second\"; shared current: \"$shared\""
  [ "$second" = "LOADED STATE" ] && [ "$shared" = "LOADED STATE" ] || fail "the restart lost the loaded sound"
' loaded-state "$app" "$helper" "$home" "$device"
