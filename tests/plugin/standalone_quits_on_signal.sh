#!/bin/sh
# The standalone app ends on SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl-C, a closed terminal)
# as its close button ends it: a sound saved the moment before the signal is in the library, its
# preset file is written and the app's state holds it. For each signal: start without an audio
# device, SAVE… from the panel's menu with a name typed in, click SAVE and send the signal at once
# (the library and preset files are written a quarter second after a save). Then two other
# programs that never let go: one holding the records' lock (the save still lands, a few seconds
# late) and one holding the settings in a write (the quit says what it could not store and ends).
# Usage: standalone_quits_on_signal.sh <app> <StandaloneState helper>
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
helper="$2"
need_tools xvfb-run Xvfb xdotool flock sqlite3
scratch_home quit-signal
# No JACK server and no sound card: the app runs without an audio device.
export JACK_NO_START_SERVER=1

xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  set -u
  app="$1"; helper="$2"; home="$3"
  settings="$Q51_HOME/config/Q-51.settings"
  pid=""
  fail() {
    echo "FAIL: $*"; echo "-- app output:"; tail -n 20 "$home"/app-*.log
    command -v import >/dev/null && import -window root "$home/failed.png" && echo "-- screen: $home/failed.png"
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    exit 1
  }
  # A point of the face, $1 right and $2 down on its 1224 x 676 layout, scaled to fit and centred
  # in the frame JUCE draws (a 26-pixel title bar in a 4-pixel border).
  face() { awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" \
    -v fx="$1" -v fy="$2" "BEGIN { s = w / 1224; if (h / 676 < s) s = h / 676
      printf \"%d %d\", x + (w - 1224 * s) / 2 + fx * s, y + (h - 676 * s) / 2 + fy * s }"; }
  click() { xdotool mousemove $1 $2; sleep 0.1; xdotool click "${3:-1}"; sleep 0.4; }

  # Starts the app, SAVEs its sound as $1 from the panel menu and sends SIG$2 as SAVE is clicked.
  save_then_signal() {
    "$app" >"$home/app-$1.log" 2>&1 &
    pid=$!
    window=$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300) || fail "no window"
    sleep 2
    geometry=$(xdotool getwindowgeometry --shell "$window") || fail "the window went"
    eval "$geometry"
    # SAVE… from the panel menu (a right click on the KEYBOARD block), the name typed in.
    click $(face 600 470) 3
    menu=$(sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50) || fail "no panel menu"
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed "s/^/M/")"
    click $((MX + 40)) $((MY + 12))
    xdotool key ctrl+a
    xdotool type --delay 50 "$1"
    sleep 0.3
    xdotool mousemove $(face 739 376); sleep 0.1
    xdotool click 1 && kill -"$2" "$pid"
  }
  # Waits up to $1 tenths of a second for the app to end.
  ended() {
    for _ in $(seq "$1"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid"; status=$?
    pid=""
  }
  in_library() { "$helper" shared-library 2>/dev/null | grep -qx "$1"; }

  for signal in TERM INT HUP; do
    name="SIG$signal"
    save_then_signal "$name" "$signal"
    ended 100 || fail "SIG$signal did not end the app"
    in_library "$name" || fail "SIG$signal: the sound saved before it is not in the library: $("$helper" shared-library)"
    [ -e "$Q51_HOME/documents/PATCHES/$name.q51patch" ] || fail "SIG$signal: no preset file for \"$name\""
    state=$("$helper" saved "$settings") || fail "SIG$signal: no state kept"
    [ "$state" = "$name" ] || fail "SIG$signal: the state kept holds \"$state\", not \"$name\""
    echo "SIG$signal (exit status $status): \"$name\" in the library, its preset file and the state"
  done

  # Another program holds the records lock and never lets go: the library waits for it a few
  # seconds only and writes nothing over it, the app ends, and the preset file it wrote brings the
  # sound back into the library at the next start.
  ( exec 9>"$Q51_HOME/config/q51-records.lock"; flock 9; exec sleep 60 ) &
  holder=$!
  save_then_signal "HELD LOCK" TERM
  ended 150 || { kill "$holder"; fail "a records lock held elsewhere kept the app from ending"; }
  kill "$holder" 2>/dev/null
  [ -e "$Q51_HOME/documents/PATCHES/HELD LOCK.q51patch" ] ||
    fail "with the records lock held elsewhere the sound was lost: no preset file"
  echo "the records lock held elsewhere: the app ended, the preset file keeps the sound"

  # Another program holds the settings database in a write: the quit cannot land the stored sound
  # and says so, and ends all the same.
  (echo "BEGIN IMMEDIATE; INSERT OR REPLACE INTO settings VALUES (1, 5, 1);"; sleep 60) |
    sqlite3 "$Q51_HOME/config/group.sqlite" &
  holder=$!
  sleep 0.5
  save_then_signal "HELD SETTINGS" TERM
  ended 150 || { kill "$holder"; fail "settings held elsewhere kept the app from ending"; }
  kill "$holder" 2>/dev/null
  grep -q "quitting before every change was stored" "$home/app-HELD SETTINGS.log" ||
    fail "the quit did not say what it could not store: $(cat "$home/app-HELD SETTINGS.log")"
  echo "settings held elsewhere: the quit said so and ended"
' quit-signal "$app" "$helper" "$home"
