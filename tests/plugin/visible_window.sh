#!/bin/sh
# visible_window.sh NAME [TENTHS]: prints the first visible window whose name matches NAME, waiting
# up to TENTHS tenths of a second (default 200); fails when none shows. Polled rather than
# xdotool's --sync: a window that goes while xdotool walks the tree (the app makes and drops some
# while it starts) makes --sync quit on BadWindow, which is not an answer.
tries="${2:-200}"
while [ "$tries" -gt 0 ]; do
  window="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)"
  [ -n "$window" ] && { echo "$window"; exit 0; }
  tries=$((tries - 1))
  sleep 0.1
done
exit 1
