#!/bin/sh
# Plays the standalone app from the computer keyboard on a virtual X display, through XTest
# (xdotool), with the server's key repeat on. The app appends each note it queues for the engine
# to Q51_NOTE_QUEUE_LOG as "<µs> on|off <note>"; the checks read that file and what the app keeps
# in its settings (through the StandaloneState helper).
#   1. a held a (repeating for 1.5 s) queues one note-on and, at its release, one note-off;
#   2. s and d pressed together queue their two note-ons within one 512-frame block at 48 kHz;
#   3. a table of cases, each an action and then: does the next key play, and where does typed
#      text land (the keyboard, the save dialog's name field, a step of the pattern, the manual's
#      search field, another application, nowhere);
#   4. with a German and then a French layout the keys play the same places (where setxkbmap is
#      installed).
# Every wait is bounded. Exits 77 (skipped) when Xvfb or xdotool is missing. Settings go to a
# scratch home. Q51_TYPING_CASES, when set, names the cases of the table to run (all by default).
# Usage: standalone_typing.sh <app> <FocusProbe> <StandaloneState>
set -eu
. "$(dirname "$0")/scratch_home.sh"
app="$1"
probe="$2"
state="$3"
need_tools xvfb-run Xvfb xdotool
scratch_home typing
export Q51_NOTE_QUEUE_LOG="$home/notes.log" JACK_NO_START_SERVER=1
: >"$Q51_NOTE_QUEUE_LOG"

exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  app="$1"; home="$2"; probe="$3"; state="$4"; log="$Q51_NOTE_QUEUE_LOG"
  "$app" >"$home/app.log" 2>&1 &
  pid=$!
  probe_pid=""
  trap "kill $pid \$probe_pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  fail() { echo "FAIL: $*"; echo "-- queued notes:"; tail -n 20 "$log"; echo "-- app output:"; tail -n 20 "$home/app.log"; exit 1; }
  count() { grep -c " $1 $2\$" "$log" || true; }
  ons() { grep -c " on " "$log" || true; }
  # Waits up to $3 tenths of a second for at least $2 lines matching $1.
  await() { n=0; while [ "$(grep -c "$1" "$log" || true)" -lt "$2" ]; do
      n=$((n + 1)); [ "$n" -gt "$3" ] && return 1; sleep 0.1; done; return 0; }

  win="$(sh "$Q51_VISIBLE_WINDOW" "^Q-51\$" 300)" || fail "no window"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # A point of the face, $1 right and $2 down on its 1224-wide layout, $3 high (676, taller while
  # the pattern bar shows), which the window shows scaled to fit and centred inside the frame JUCE
  # draws (a 26-pixel title bar in a 4-pixel border).
  face() { awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" \
    -v fx="$1" -v fy="$2" -v fh="${3:-676}" "BEGIN { s = w / 1224; if (h / fh < s) s = h / fh
      printf \"%d %d\", x + (w - 1224 * s) / 2 + fx * s, y + (h - fh * s) / 2 + fy * s }"; }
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

  # 3. The table. Helpers: what the next key does, and the actions.
  # The next a plays C4 (within 3 s).
  plays() { before="$(count on 60)"; xdotool key a
    await " on 60\$" $((before + 1)) 30 || fail "$1: the next key did not play"; }
  # The keys typed play nothing.
  silent() { before="$(ons)"; xdotool type --delay 30 "$2"; sleep 0.4
    [ "$(ons)" -eq "$before" ] || fail "$1: typing \"$2\" played notes"; }
  # (--sync would wait for a move that never comes when the pointer is already there.)
  click() { xdotool mousemove $1 $2; sleep 0.1; xdotool click "${3:-1}"; sleep 0.4; }
  # The panel menu by a right click on the KEYBOARD block; item $1 (1 SAVE…, 2 SOUNDS,
  # 3 PATCH SHEET, 4 PATTERN EDITOR) clicked with the mouse.
  menu_item() {
    click $(face 600 470) 3
    menu="$(sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50)" || fail "no panel menu"
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed "s/^/M/")"
    click $((MX + 40)) $((MY + 12 + 21 * ($1 - 1)))
  }
  menu_gone() { ! xdotool search --onlyvisible --name "^menu\$" >/dev/null 2>&1; }
  value() { "$state" shared-value "$1"; }

  # action | the next key plays | typed text lands in
  # SAVE… clicked with the mouse | no | the name field (saved under the name typed on)
  case_save_clicked() {
    menu_item 1
    silent "$1" ab
    click $(face 739 376)
    n=0; until "$state" shared-library 2>/dev/null | grep -q "AB\$"; do
      n=$((n + 1)); [ "$n" -gt 30 ] && fail "$1: the name typed was not saved"; sleep 0.1; done
    plays "$1"
    echo "ok: $1: the name field takes the keys; SAVE, then a plays"
  }
  # a click on step 5, then d | yes | step 5 holds E4 (64), the selection moves on
  case_step_then_note() {
    menu_item 4
    sleep 0.3
    click $(face 304 614 784)
    before="$(count on 64)"; xdotool key d
    await " on 64\$" $((before + 1)) 30 || fail "$1: d did not play"
    n=0; until "$state" shared-pattern 2>/dev/null | grep -q "^- - - - 64 "; do
      n=$((n + 1)); [ "$n" -gt 30 ] && fail "$1: step 5 does not hold 64: $("$state" shared-pattern)"; sleep 0.1; done
    xdotool key Return; sleep 0.3
    xdotool key f
    n=0; until "$state" shared-pattern 2>/dev/null | grep -q "^- - - - 64 65 "; do
      n=$((n + 1)); [ "$n" -gt 30 ] && fail "$1: Return moved the entry: $("$state" shared-pattern)"; sleep 0.1; done
    menu_item 4
    sleep 0.3
    echo "ok: $1: step 5 takes E4 and step 6 the next key; Return does nothing"
  }
  # the manual, then Ctrl+S | no | nowhere: Escape closes the manual and no hidden dialog is left
  case_ctrl_s_under_manual() {
    click $(face 36 21)
    xdotool key ctrl+s; sleep 0.3
    silent "$1" ad
    xdotool key Escape; sleep 0.4
    plays "$1"
    echo "ok: $1: no dialog behind the manual; Escape closes it, then a plays"
  }
  # the manual, a search typed and submitted | no | the search field; Escape closes
  case_escape_manual() {
    click $(face 36 21)
    silent "$1" a
    search="$(awk -v w="$((WIDTH - 8))" -v h="$((HEIGHT - 34))" -v x="$((X + 4))" -v y="$((Y + 30))" \
      "BEGIN { printf \"%d %d\", x + (w - 820) / 2 + 437, y + h - int(h * 0.97 + 0.5) + 55 }")"
    click $search
    silent "$1" arp
    xdotool key Return; sleep 0.3
    silent "$1" as
    xdotool key Escape; sleep 0.4
    plays "$1"
    echo "ok: $1: nothing plays behind the manual, also after a search; Escape closes it"
  }
  # Ctrl+S, a name typed, Escape | no, then yes | the name field
  case_escape_save() {
    xdotool key ctrl+s; sleep 0.4
    silent "$1" ad
    xdotool key Escape; sleep 0.4
    plays "$1"
    echo "ok: $1: the name field takes the keys; Escape closes the dialog, then a plays"
  }
  # Ctrl+S, a name typed at 5 ms a key | no | the name field: the name replaces the proposed one
  # (selected), every letter in
  case_ctrl_s_replaces() {
    xdotool key ctrl+s; sleep 0.4
    xdotool type --delay 5 abcdefghijklmnop; sleep 0.4
    click $(face 739 376)
    n=0; until "$state" shared-library 2>/dev/null | grep -qx "ABCDEFGHIJKLMNOP"; do
      n=$((n + 1)); [ "$n" -gt 30 ] && fail "$1: saved $("$state" shared-library 2>/dev/null | head -n 3)"; sleep 0.1; done
    plays "$1"
    echo "ok: $1: the typed name replaced the proposed one, no letter lost"
  }
  # SOUNDS, a click on the list | yes | the keyboard; Escape closes
  case_escape_library() {
    menu_item 2
    click $(face 612 420)
    plays "$1"
    xdotool key Escape; sleep 0.4
    click $(face 612 420)
    plays "$1"
    echo "ok: $1: the keys play over the library, also after a click on it; Escape closes it"
  }
  # PATCH SHEET, a click on the sheet | yes | the keyboard; Escape closes
  case_escape_sheet() {
    menu_item 3
    plays "$1"
    click $(face 612 420)
    plays "$1"
    xdotool key Escape; sleep 0.4
    plays "$1"
    echo "ok: $1: the keys play over the patch sheet, also after a click on it; Escape closes it"
  }
  # Options, then Escape | yes | the keyboard (Return does not reopen the menu)
  case_options_escape() {
    click $((X + 37)) $((Y + 14))
    sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50 >/dev/null || fail "$1: no Options menu"
    xdotool key Escape; sleep 0.4
    plays "$1"
    xdotool key Return; sleep 0.4
    menu_gone || fail "$1: Return reopened the Options menu"
    echo "ok: $1: a plays and Return opens nothing"
  }
  # Options > Audio/MIDI Settings..., then Escape | yes | the keyboard
  case_settings_escape() {
    click $((X + 37)) $((Y + 14))
    menu="$(sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50)" || fail "$1: no Options menu"
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed "s/^/M/")"
    click $((MX + 40)) $((MY + 12))
    sh "$Q51_VISIBLE_WINDOW" "^Audio/MIDI Settings\$" 50 >/dev/null || fail "$1: no settings window"
    xdotool key Escape; sleep 0.5
    ! xdotool search --onlyvisible --name "^Audio/MIDI Settings\$" >/dev/null 2>&1 || fail "$1: Escape left the window"
    plays "$1"
    xdotool key Return; sleep 0.4
    menu_gone || fail "$1: Return opened the Options menu"
    echo "ok: $1: a plays and Return opens nothing"
  }
  # the panel menu, then a left click high on FREQ | yes | the keyboard; FREQ is unchanged
  case_dismissing_click() {
    freq="$(value vcfFreq)"
    click $(face 600 470) 3
    sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50 >/dev/null || fail "$1: no panel menu"
    click $(face 1000 110)
    menu_gone || fail "$1: the menu stayed"
    [ "$(value vcfFreq)" = "$freq" ] || fail "$1: the click moved FREQ from $freq to $(value vcfFreq)"
    plays "$1"
    click $(face 1000 110)
    n=0; while [ "$(value vcfFreq)" = "$freq" ]; do
      n=$((n + 1)); [ "$n" -gt 30 ] && fail "$1: the next click did not move FREQ"; sleep 0.1; done
    echo "ok: $1: the click only closes the menu, the next one moves FREQ"
  }
  # another X client given the focus, with nothing open and with the manual up | no | that client,
  # which keeps the focus
  case_other_client() {
    give_away "$1"
    click $(face 36 21)
    give_away "$1 (the manual up)"
    xdotool key Escape; sleep 0.4
    plays "$1"
    echo "ok: $1: it keeps the focus and the keys; back on Q-51 a plays, also with the manual up"
  }
  give_away() {
    "$probe" 30 >"$home/probe.log" 2>&1 &
    probe_pid=$!
    other="$(timeout 5 xdotool search --sync --name "^focus-probe\$" | head -n 1)" || fail "$1: no probe window"
    xdotool windowfocus --sync "$other"
    sleep 0.5
    [ "$(xdotool getwindowfocus)" = "$other" ] || fail "$1: the focus went back to $(xdotool getwindowfocus)"
    silent "$1" as
    grep -q "^key s\$" "$home/probe.log" || fail "$1: the keys did not reach the other client"
    [ "$(xdotool getwindowfocus)" = "$other" ] || fail "$1: the focus went back after typing"
    kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true; probe_pid=""
    xdotool windowfocus --sync "$win"
    sleep 0.3
  }

  for c in ${Q51_TYPING_CASES:-save_clicked step_then_note ctrl_s_under_manual escape_manual escape_save \
      escape_library escape_sheet options_escape settings_escape dismissing_click other_client \
      ctrl_s_replaces}; do
    "case_$c" "$c"
  done

  # 4. German: y sits where the US z is and shifts the octave down. French: x is in its US place,
  # q in the place of the US a, a in the place of the US q.
  if command -v setxkbmap >/dev/null 2>&1; then
    setxkbmap de
    sleep 0.3
    xdotool key y a
    await " on 48\$" 1 30 || fail "German: y then a did not play 48"
    setxkbmap fr
    sleep 0.3
    ons="$(ons)"
    xdotool key x a
    sleep 0.3
    [ "$(ons)" -eq "$ons" ] || fail "French: a (the US q place) played"
    before="$(count on 60)"
    xdotool key q
    await " on 60\$" $((before + 1)) 30 || fail "French: q (the US a place) did not play 60"
    echo "German and French layouts: the same places play"
  fi
  exit 0
' standalone "$app" "$home" "$probe" "$state"
