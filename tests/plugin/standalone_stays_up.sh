#!/bin/sh
# Starts the standalone app on a virtual X display and passes when it is still running a few
# seconds later. Its settings go to a scratch home, never the user's.
# Usage: standalone_stays_up.sh <app> [seconds]
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
seconds="${2:-4}"
scratch_home standalone

exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  "$1" >"$3/app.log" 2>&1 &
  pid=$!
  sleep "$2"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" || true
    echo "the app ran for $2 s"
    exit 0
  fi
  wait "$pid" && status=0 || status=$?
  echo "the app exited early with status $status:"
  cat "$3/app.log"
  exit 1
' standalone "$app" "$seconds" "$home"
