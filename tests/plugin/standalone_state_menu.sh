#!/bin/sh
# The Options menu's state items, without an audio device:
#   1. Save current state... saves the sound the panel plays (the unit then has no patch mirror, so
#      the panel's own changes must reach it directly): the app starts on "BEFORE", the panel saves
#      the sound as "BEFORE NOW" (SAVE… from its menu), and the state file holds that name;
#   2. Load a saved state... on a file that is not a state says so, and the sound stays;
#   3. Reset to default state gives the default sound, "INIT STRINGS", also for the next start.
# Usage: standalone_state_menu.sh <app> <StandaloneState helper>
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
helper="$2"
need_tools xvfb-run Xvfb xdotool
scratch_home state-menu
export JACK_NO_START_SERVER=1

xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  set -u
  app="$1"; helper="$2"; home="$3"
  settings="$Q51_HOME/config/Q-51.settings"
  pid=""
  fail() {
    echo "FAIL: $*"; echo "-- app output:"; tail -n 20 "$home/app.log"
    command -v import >/dev/null && import -window root "$home/failed.png" && echo "-- screen: $home/failed.png"
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    exit 1
  }
  face() { awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" \
    -v fx="$1" -v fy="$2" "BEGIN { s = w / 1224; if (h / 676 < s) s = h / 676
      printf \"%d %d\", x + (w - 1224 * s) / 2 + fx * s, y + (h - 676 * s) / 2 + fy * s }"; }
  click() { xdotool mousemove $1 $2; sleep 0.1; xdotool click "${3:-1}"; sleep 0.4; }

  "$helper" set-current "BEFORE" && mkdir -p "$(dirname "$settings")" &&
    "$helper" last-state "$settings" "$home/saved.state" || fail "the scratch home could not be set up"
  "$app" >>"$home/app.log" 2>&1 &
  pid=$!
  window=$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300) || fail "no window"
  sleep 2
  geometry=$(xdotool getwindowgeometry --shell "$window") || fail "the window went"
  eval "$geometry"

  # The panel saves its sound as "BEFORE NOW".
  click $(face 600 470) 3
  menu=$(sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50) || fail "no panel menu"
  eval "$(xdotool getwindowgeometry --shell "$menu" | sed "s/^/M/")"
  click $((MX + 40)) $((MY + 12))
  xdotool key Right # the proposed name is selected: an arrow keeps it, then the typing adds to it
  xdotool type --delay 50 " now"
  sleep 0.3
  click $(face 739 376)
  for _ in $(seq 50); do [ "$("$helper" shared-current 2>/dev/null)" = "BEFORE NOW" ] && break; sleep 0.1; done
  [ "$("$helper" shared-current)" = "BEFORE NOW" ] || fail "the panel did not save its sound: $("$helper" shared-current)"

  # Options, at the left of the title bar, opens its menu where it is pressed; the mouse then
  # leaves it and the keys choose item $1 (1 audio settings, 2 save, 3 load, 4 reset). With $2,
  # waits for a window of that name, trying again (three times at most) when the menu missed a key.
  options() {
    for _ in 1 2 3; do
      xdotool mousemove $((X + 37)) $((Y + 14)) click 1
      sleep 0.5
      xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 60))
      sleep 0.2
      n=0; while [ "$n" -lt "$1" ]; do xdotool key Down; sleep 0.1; n=$((n + 1)); done
      sleep 0.2
      xdotool key Return
      [ -z "${2:-}" ] && return 0
      sh "$Q51_VISIBLE_WINDOW" "$2" 50 >/dev/null && return 0
      xdotool key Escape
      sleep 0.5
    done
    return 1
  }

  # 1. Save current state..., onto the file the chooser offers.
  options 2 "^Save current state\$" || fail "the chooser did not open"
  sleep 0.5
  xdotool key Return
  for _ in $(seq 50); do [ -s "$home/saved.state" ] && break; sleep 0.1; done
  [ -s "$home/saved.state" ] || fail "no state file was saved"
  inside=$("$helper" state-file "$home/saved.state") || fail "the state file holds no sound"
  echo "the state saved without an audio device holds \"$inside\""
  [ "$inside" = "BEFORE NOW" ] || fail "the state holds \"$inside\", not the sound the panel plays"

  # 2. Load a saved state... on a file that is not a state: the chooser offers the file just
  # saved, now overwritten.
  echo "not a state" >"$home/saved.state"
  options 3 "^Load a saved state\$" || fail "the chooser did not open"
  sleep 0.5
  xdotool key Return
  sh "$Q51_VISIBLE_WINDOW" "^Error whilst loading\$" 50 >/dev/null || fail "a file that is not a state gave no message"
  xdotool key Return
  [ "$("$helper" shared-current)" = "BEFORE NOW" ] || fail "the file that is not a state changed the sound"
  echo "a file that is not a state: refused with a message"

  # 3. Reset to default state.
  options 4
  for _ in $(seq 50); do [ "$("$helper" shared-current 2>/dev/null)" = "INIT STRINGS" ] && break; sleep 0.1; done
  [ "$("$helper" shared-current)" = "INIT STRINGS" ] || fail "reset kept the sound: $("$helper" shared-current)"
  kill -TERM "$pid"; wait "$pid" || true
  pid=""
  kept=$("$helper" saved "$settings") || fail "no state kept"
  [ "$kept" = "INIT STRINGS" ] || fail "after a reset the app kept \"$kept\""
  echo "reset: the default sound, kept for the next start"
' state-menu "$app" "$helper" "$home"
