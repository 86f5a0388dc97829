#!/bin/sh
# Plays the standalone app from the computer keyboard on a virtual X display, through XTest
# (xdotool), with the server's key repeat on. The app appends each note it queues for the engine
# to Q51_NOTE_QUEUE_LOG as "<µs> on|off <note>"; the checks read that file:
#   1. a held a (repeating for 1.5 s) queues one note-on and, at its release, one note-off;
#   2. s and d pressed together queue their two note-ons within one 512-frame block at 48 kHz;
#   3. after Ctrl+S and the save dialog's CANCEL, a plays again;
#   4. while the field manual is up nothing plays, also after its search is submitted, and
#      Escape still closes it; then a plays again;
#   5. with a German and then a French layout the keys play the same places (where setxkbmap is
#      installed).
# Exits 77 (skipped) when Xvfb or xdotool is missing. Settings go to a scratch home.
# Usage: standalone_typing.sh <app>
set -eu
app="$1"
for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
scratch="${Q51_TEST_TMP:-/tmp}"
mkdir -p "$scratch"
home="$(mktemp -d "$scratch/typing-XXXXXX")"
export HOME="$home" Q51_HOME="$home/q51" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export Q51_NOTE_QUEUE_LOG="$home/notes.log"
: >"$Q51_NOTE_QUEUE_LOG"

exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  app="$1"; home="$2"; log="$Q51_NOTE_QUEUE_LOG"
  "$app" >"$home/app.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  fail() { echo "FAIL: $*"; echo "-- queued notes:"; cat "$log"; echo "-- app output:"; tail -n 20 "$home/app.log"; exit 1; }
  count() { grep -c " $1 $2\$" "$log" || true; }
  # Waits up to $3 tenths of a second for at least $2 lines matching $1.
  await() { n=0; while [ "$(grep -c "$1" "$log" || true)" -lt "$2" ]; do
      n=$((n + 1)); [ "$n" -gt "$3" ] && return 1; sleep 0.1; done; return 0; }

  win="$(timeout 30 xdotool search --sync --onlyvisible --name "^Q-51\$" | head -n 1)" || fail "no window"
  [ -n "$win" ] || fail "no window"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  # The keyboard takes the focus when the window opens: a plays C4 (60) on the 61-key keyboard.
  tries=0
  until await " on 60\$" 1 5; do
    tries=$((tries + 1)); [ "$tries" -gt 20 ] && fail "a never played"
    xdotool key a
  done
  await " off 60\$" 1 20 || fail "the first a never ended"
  : >"$log"

  # 1. Hold a through the repeats (the server default: from 660 ms on, 25 a second).
  xdotool keydown a
  sleep 1.5
  xdotool keyup a
  await " off 60\$" 1 20 || fail "the held a never ended"
  sleep 0.3
  [ "$(count on 60)" -eq 1 ] || fail "the held a queued $(count on 60) note-ons"
  [ "$(count off 60)" -eq 1 ] || fail "the held a queued $(count off 60) note-offs"
  echo "held a: one note through its repeats"

  # 2. s and d together.
  xdotool keydown --delay 0 s d
  await " on 6[24]\$" 2 20 || fail "s and d did not both play"
  xdotool keyup --delay 0 s d
  s_at="$(grep " on 62\$" "$log" | head -n 1 | cut -d " " -f 1)"
  d_at="$(grep " on 64\$" "$log" | head -n 1 | cut -d " " -f 1)"
  gap=$((d_at - s_at)); [ "$gap" -lt 0 ] && gap=$((-gap))
  [ "$gap" -le 10667 ] || fail "s and d reached the engine $gap µs apart"
  echo "s and d: queued $gap µs apart"
  await " off 6[24]\$" 2 20 || fail "s and d did not both end"

  # 3. Ctrl+S opens the save dialog with the focus in its name field; CANCEL closes it.
  ons="$(grep -c " on " "$log" || true)"
  xdotool key ctrl+s
  sleep 0.5
  xdotool type --delay 20 ad
  sleep 0.3
  [ "$(grep -c " on " "$log" || true)" -eq "$ons" ] || fail "typing a name played notes"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # The centre of CANCEL is at (672, 376) on the 1224 × 676 face, which the window shows scaled
  # to fit and centred inside the frame JUCE draws (a 26-pixel title bar in a 4-pixel border).
  at="$(awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" "BEGIN {
    s = w / 1224; if (h / 676 < s) s = h / 676
    printf \"%d %d\", x + (w - 1224 * s) / 2 + 672 * s, y + (h - 676 * s) / 2 + 376 * s }")"
  xdotool mousemove --sync $at click 1
  sleep 0.5
  before="$(count on 60)"
  xdotool key a
  await " on 60\$" $((before + 1)) 30 || fail "a did not play after the save dialog closed"
  echo "after Ctrl+S and CANCEL: a plays"

  # 4. The word mark at (36, 21) on the face opens the manual: an 820-wide sheet over the whole
  # window from 3 % below its top, its search field centred 437 right of the sheet and 55 down.
  face() { awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" \
    -v fx="$1" -v fy="$2" "BEGIN { s = w / 1224; if (h / 676 < s) s = h / 676
      printf \"%d %d\", x + (w - 1224 * s) / 2 + fx * s, y + (h - 676 * s) / 2 + fy * s }"; }
  search="$(awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" \
    "BEGIN { printf \"%d %d\", x + (w - 820) / 2 + 437, y + h - int(h * 0.97 + 0.5) + 55 }")"
  ons="$(grep -c " on " "$log" || true)"
  xdotool mousemove --sync $(face 36 21) click 1
  sleep 0.5
  xdotool key a
  xdotool mousemove --sync $search click 1
  sleep 0.2
  xdotool type --delay 20 arp
  xdotool key Return
  sleep 0.5
  xdotool key a s
  sleep 0.3
  [ "$(grep -c " on " "$log" || true)" -eq "$ons" ] || fail "keys played behind the manual"
  xdotool key Escape
  sleep 0.5
  before="$(count on 60)"
  xdotool key a
  await " on 60\$" $((before + 1)) 30 || fail "a did not play after Escape closed the manual"
  echo "the manual: nothing plays behind it, Escape closes it after a search, then a plays"

  # 5. German: y sits where the US z is and shifts the octave down. French: x is in its US place,
  # q in the place of the US a, a in the place of the US q.
  if command -v setxkbmap >/dev/null 2>&1; then
    setxkbmap de
    sleep 0.3
    xdotool key y a
    await " on 48\$" 1 30 || fail "German: y then a did not play 48"
    setxkbmap fr
    sleep 0.3
    ons="$(grep -c " on " "$log" || true)"
    xdotool key x a
    sleep 0.3
    [ "$(grep -c " on " "$log" || true)" -eq "$ons" ] || fail "French: a (the US q place) played"
    before="$(count on 60)"
    xdotool key q
    await " on 60\$" $((before + 1)) 30 || fail "French: q (the US a place) did not play 60"
    echo "German and French layouts: the same places play"
  fi
  exit 0
' standalone "$app" "$home"
