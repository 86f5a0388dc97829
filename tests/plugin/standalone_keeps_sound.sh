#!/bin/sh
# The standalone app without an audio device keeps the sound the player had when it closed. Run
# once and close through the window's close button (the app saves its state then); change the
# shared current patch as the panel does on an edit; run again and close. The second run must start
# on the edited sound and save it, not the state of the first run. The app's own settings file
# lives in the settings folder ($Q51_HOME/config), not in ~/.config.
# Usage: standalone_keeps_sound.sh <app> <StandaloneState helper>
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
helper="$2"
scratch_home keeps-sound
# No JACK server and no sound card: the app runs without an audio device.
export JACK_NO_START_SERVER=1

exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  set -eu
  app="$1"; helper="$2"; home="$3"
  # Starts the app, waits for its window, presses its close button and waits for it to quit.
  run_and_close() {
    "$app" >>"$home/app.log" 2>&1 &
    pid=$!
    window=$(sh "$Q51_VISIBLE_WINDOW" "Q-51") || { echo "no window"; cat "$home/app.log"; kill "$pid"; exit 1; }
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The close button is the rightmost of the title bar.
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then echo "the app did not quit"; kill "$pid"; exit 1; fi
    wait "$pid" || true
  }
  # The app keeps its own settings file in the settings folder, not in ~/.config.
  settings="$Q51_HOME/config/Q-51.settings"

  run_and_close
  first=$("$helper" saved "$settings") || { echo "the first run saved no state"; exit 1; }
  echo "first run saved: $first"

  "$helper" set-current "AFTER EDIT"
  run_and_close
  second=$("$helper" saved "$settings") || { echo "the second run saved no state"; exit 1; }
  shared=$("$helper" shared-current) || { echo "no shared current patch"; exit 1; }
  echo "second run saved: $second; shared current: $shared"
  [ "$second" = "AFTER EDIT" ] && [ "$shared" = "AFTER EDIT" ]
  if [ -e "$home/.config/Q-51.settings" ] || [ -e "$home/config/Q-51.settings" ]; then
    echo "a settings file outside the settings folder:"; find "$home" -name "*.settings"; exit 1
  fi
' keeps-sound "$app" "$helper" "$home"
