#!/bin/sh
# The plugin's editor in jalv.gtk3 on a virtual X display and a JACK server with the dummy driver:
# the editor never takes the key focus from the host's other windows. A press on the editor gives
# it the focus, as on any desktop; another X client then given the focus keeps it 0.5 s later and
# gets the keys typed there, also after the panel's menu, save dialog and manual were used and
# while the manual is up; the focus put on no window stays there; with the host's window focused and the pointer over the editor, the
# host's own shortcut (Ctrl+S) reaches the host. Every wait is bounded. Exits 77 (skipped) when a tool is missing.
# Usage: jalv_editor_focus.sh <LV2 bundle folder's parent> <plugin URI> <FocusProbe>
set -eu
. "$(dirname "$0")/scratch_home.sh"
lv2dir="$1"
uri="$2"
probe="$3"
need_tools xvfb-run Xvfb xdotool jackd jack_wait jalv.gtk3
scratch_home jalv-focus
export LV2_PATH="$lv2dir:/usr/lib/lv2"
export JACK_DEFAULT_SERVER="q51focus-$$" JACK_NO_AUDIO_RESERVATION=1

exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  home="$1"; uri="$2"; probe="$3"
  server=""; host=""; other=""
  cleanup() {
    for p in $other $host; do kill "$p" 2>/dev/null || true; done
    for p in $other $host; do wait "$p" 2>/dev/null || true; done
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  }
  trap cleanup EXIT
  fail() { echo "FAIL: $*"; echo "-- jalv:"; tail -n 20 "$home/jalv.log"; echo "-- probe:"; cat "$home/probe.log" 2>/dev/null; exit 1; }

  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$home/jackd.log" 2>&1 &
  server=$!
  timeout 15 jack_wait -w -t 10 >/dev/null || fail "no JACK server"
  jalv.gtk3 --no-menu "$uri" >"$home/jalv.log" 2>&1 &
  host=$!
  win="$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300)" || fail "no editor window"
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # A point of the face, scaled to fit the window and centred (jalv puts no frame of its own).
  face() { awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$X" -v y="$Y" -v fx="$1" -v fy="$2" \
    "BEGIN { s = w / 1224; if (h / 676 < s) s = h / 676
      printf \"%d %d\", x + (w - 1224 * s) / 2 + fx * s, y + (h - 676 * s) / 2 + fy * s }"; }
  click() { xdotool mousemove $1 $2; sleep 0.1; xdotool click "${3:-1}"; sleep 0.5; }
  # Starts another client and gives it the focus, as a window manager does; it must keep it and
  # get the keys.
  give_away() {
    "$probe" 20 >"$home/probe.log" 2>&1 &
    other=$!
    pw="$(timeout 5 xdotool search --sync --name "^focus-probe\$" | head -n 1)" || fail "$1: no probe window"
    xdotool windowfocus --sync "$pw"
    sleep 0.5
    [ "$(xdotool getwindowfocus)" = "$pw" ] || fail "$1: the focus went to $(xdotool getwindowfocus)"
    xdotool type --delay 30 as
    sleep 0.3
    grep -q "^key s\$" "$home/probe.log" || fail "$1: the keys did not reach the other client"
    [ "$(xdotool getwindowfocus)" = "$pw" ] || fail "$1: the focus went back after typing"
    kill "$other"; wait "$other" 2>/dev/null || true; other=""
    echo "ok: $1: another client keeps the focus and the keys"
  }

  click $(face 640 300)
  give_away "after a press on the editor"
  # The panel menu: SAVE... with the mouse, a name, Escape; the manual by the word mark, then
  # another client while it is up.
  click $(face 600 470)
  click $(face 600 470) 3
  menu="$(sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50)" || fail "no panel menu"
  eval "$(xdotool getwindowgeometry --shell "$menu" | sed "s/^/M/")"
  click $((MX + 40)) $((MY + 12))
  xdotool type --delay 30 ab
  xdotool key Escape
  sleep 0.4
  give_away "after the save dialog"
  click $(face 36 21)
  give_away "with the manual up"
  # The X focus put on the root window, on none and on the window under the pointer while the
  # editor has it, as window managers do: the editor does not take it back.
  xdotool key Escape; sleep 0.4
  for where in root none pointerroot; do
    click $(face 640 300)
    "$probe" focus "$where"
    sleep 0.5
    [ "$("$probe" getfocus)" = "$where" ] || fail "the editor took the focus from $where"
  done
  echo "ok: the focus stays on root, none and pointerroot"

  # The host with its menu: its window has the focus and the pointer lies over the editor, whose
  # window X hands the keys; Ctrl+S reaches the host, which opens its Save State dialog.
  kill "$host"; wait "$host" 2>/dev/null || true
  jalv.gtk3 "$uri" >"$home/jalv.log" 2>&1 &
  host=$!
  win="$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300)" || fail "no host window"
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool windowfocus --sync "$win"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)); sleep 0.5
  xdotool key ctrl+s
  dialog="$(sh "$Q51_VISIBLE_WINDOW" "^Save State\$" 50)" || fail "the host did not get Ctrl+S over the editor"
  echo "ok: the host gets its Ctrl+S with the pointer over the editor"
  # The dialog runs a loop of its own, which would hold the host past its signal.
  xdotool windowfocus --sync "$dialog" key Escape 2>/dev/null || true
  n=0; while xdotool search --onlyvisible --name "^Save State\$" >/dev/null 2>&1; do
    n=$((n + 1)); [ "$n" -gt 30 ] && break; sleep 0.1; done
  exit 0
' jalv-focus "$home" "$uri" "$probe"
