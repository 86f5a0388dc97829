#!/bin/sh
# Plays the standalone app from the computer keyboard on a virtual X display, through XTest
# (xdotool), with the server's key repeat on. The app appends each note it queues for the engine
# to Q51_NOTE_QUEUE_LOG as "<µs> on|off <note>"; the checks read that file and what the app keeps
# in its settings (through the StandaloneState helper).
#   1. a held a (repeating for 1.5 s) queues one note-on and, at its release, one note-off;
#   2. s and d pressed together queue their two note-ons within one 512-frame block at 48 kHz;
#   3. a table of cases, each an action and then: does the next key play, and where does typed
#      text land (the keyboard, the save dialog's name field, a step of the pattern, the manual's
#      search field, another application, nowhere); then where a held note ends (at its key-up
#      under either menu, within one block), what keys held or released in another client do when
#      the focus comes back, that the X focus put on no window stays there, and a seeded random
#      walk over all of it (Q51_TYPING_WALK_SEEDS);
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

  # The key focus moved by the probe, and keys pressed and released through XTest by it, which
  # prints when the server had the key (on the clock of the note log).
  xkey() { "$probe" key "$1" "$2"; }
  start_probe() {
    "$probe" 30 >"$home/probe.log" 2>&1 &
    probe_pid=$!
    other="$(timeout 5 xdotool search --sync --name "^focus-probe\$" | head -n 1)" || fail "$1: no probe window"
  }
  stop_probe() { kill "$probe_pid" 2>/dev/null; wait "$probe_pid" 2>/dev/null || true; probe_pid=""; }
  # Waits for note-off number $3 of note $1 and checks that it came within one 512-frame block at
  # 48 kHz of the key-up at $2.
  off_in_block() {
    await " off $1\$" "$3" 20 || fail "$4: no note-off of $1 after the key-up"
    at="$(grep " off $1\$" "$log" | sed -n "$3p" | cut -d " " -f 1)"
    late=$((at - $2))
    [ "$late" -le 10667 ] || fail "$4: the note-off of $1 came $late µs after the key-up"
    echo "  $4: note-off $late µs after the key-up"
  }
  # Holds $1 (note $2) until it sounds.
  hold() { before="$(count on "$2")"; xkey down "$1" >/dev/null
    await " on $2\$" $((before + 1)) 30 || fail "$3: $1 did not play"; }

  # g held, a menu opened (the panel menu, the Options menu), g released | the note ends at the
  # key-up; a key pressed under the menu plays nothing | the keyboard after Escape
  case_menu_keyup() {
    for which in panel options; do
      hold g 67 "$1"
      offs="$(count off 67)"
      if [ "$which" = panel ]; then click $(face 600 470) 3; else click $((X + 37)) $((Y + 14)); fi
      sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50 >/dev/null || fail "$1: no $which menu"
      sleep 0.3
      [ "$(count off 67)" -eq "$offs" ] || fail "$1: the $which menu ended the note"
      up="$(xkey up g)"
      off_in_block 67 "$up" $((offs + 1)) "$1 ($which menu)"
      ons="$(ons)"
      xkey down h >/dev/null; sleep 0.8; xkey up h >/dev/null
      xdotool key Escape; sleep 0.4
      menu_gone || fail "$1: Escape left the $which menu"
      xdotool key h; sleep 0.3
      [ "$(ons)" -eq $((ons + 1)) ] || fail "$1: a key pressed under the $which menu played ($(ons) notes)"
    done
    echo "ok: $1: a key-up under either menu ends its note; a press under it plays nothing"
  }
  # g held, PATTERN EDITOR chosen from the menu | the note lasts until g is released
  case_menu_choice_keeps_note() {
    hold g 67 "$1"
    offs="$(count off 67)"
    menu_item 4
    sleep 0.5
    [ "$(count off 67)" -eq "$offs" ] || fail "$1: choosing PATTERN EDITOR ended the held note"
    up="$(xkey up g)"
    off_in_block 67 "$up" $((offs + 1)) "$1"
    menu_item 4
    sleep 0.3
    plays "$1"
    echo "ok: $1: the held note outlasts the menu and ends at its key-up"
  }
  # d held, another client focused, d released there, Q-51 focused again (the pointer stays over
  # the other client, so no pointer crossing tells Q-51 the keys) | the next press plays
  case_focus_round_trip() {
    start_probe "$1"
    xdotool mousemove 100 60; sleep 0.2
    for k in d:64 f:65 g:67 h:69 j:71; do
      key="${k%:*}"; note="${k#*:}"
      hold "$key" "$note" "$1"
      xdotool windowfocus --sync "$other"; sleep 0.2
      xkey up "$key" >/dev/null; sleep 0.1
      xdotool windowfocus --sync "$win"; sleep 0.3
      before="$(count on "$note")"
      xkey down "$key" >/dev/null; xkey up "$key" >/dev/null
      await " on $note\$" $((before + 1)) 20 || fail "$1: the first press of $key after coming back was lost"
    done
    stop_probe
    echo "ok: $1: the first press after a focus round trip plays (d f g h j)"
  }
  # a and s pressed in another client and held while Q-51 gets the focus | they play nothing, at
  # their repeats nor at another key; pressed again they do
  case_held_from_elsewhere() {
    start_probe "$1"
    xdotool mousemove 100 60; sleep 0.2
    xdotool windowfocus --sync "$other"; sleep 0.2
    xkey down a >/dev/null; xkey down s >/dev/null
    a_ons="$(count on 60)"; s_ons="$(count on 62)"
    xdotool windowfocus --sync "$win"
    sleep 1.2
    before="$(count on 64)"; xdotool key d
    await " on 64\$" $((before + 1)) 20 || fail "$1: d did not play"
    sleep 0.5
    [ "$(count on 60)" -eq "$a_ons" ] && [ "$(count on 62)" -eq "$s_ons" ] || fail "$1: a key held from elsewhere played"
    xkey up a >/dev/null; xkey up s >/dev/null
    [ "$(count on 60)" -eq "$a_ons" ] || fail "$1: a played"
    stop_probe
    plays "$1"
    echo "ok: $1: keys held from another client play nothing until pressed again"
  }
  # the X focus put on the root window, on none and on the window under the pointer, the pointer over
  # another client | Q-51 does not take the focus back, and the keys play nothing here
  case_focus_nowhere() {
    for where in root none pointerroot; do
      start_probe "$1"
      xdotool mousemove 100 60; sleep 0.2
      "$probe" focus "$where"
      sleep 0.5
      [ "$("$probe" getfocus)" = "$where" ] || fail "$1: the focus went from $where to $("$probe" getfocus)"
      ons="$(ons)"; xdotool type --delay 30 as; sleep 0.5
      [ "$(ons)" -eq "$ons" ] || fail "$1: typing with the focus on $where played notes"
      [ "$("$probe" getfocus)" = "$where" ] || fail "$1: the focus went from $where after typing"
      stop_probe
    done
    xdotool windowfocus --sync "$win"; sleep 0.3
    plays "$1"
    echo "ok: $1: the focus stays on root, none and pointerroot"
  }
  # the manual up, s pressed, another client focused with s held | s never plays
  case_manual_press_away() {
    click $(face 36 21)
    start_probe "$1"
    xdotool mousemove $(face 600 300); sleep 0.2
    ons="$(count on 62)"
    xkey down s >/dev/null; sleep 0.08
    xdotool windowfocus --sync "$other"; sleep 0.5
    xkey up s >/dev/null; sleep 0.2
    stop_probe
    [ "$(count on 62)" -eq "$ons" ] || fail "$1: s pressed under the manual played"
    xdotool windowfocus --sync "$win"; sleep 0.3
    xdotool key Escape; sleep 0.4
    plays "$1"
    echo "ok: $1: a press under the manual plays nothing, also when the focus leaves"
  }
  # f held and the on-screen F4 pressed, released in either order | one note-off per note-on
  case_key_and_mouse() {
    for first in key mouse; do
      hold f 65 "$1"
      xdotool mousemove $(face 595 650); sleep 0.1; xdotool mousedown 1; sleep 0.3
      if [ "$first" = key ]; then xkey up f >/dev/null; sleep 0.2; xdotool mouseup 1
      else xdotool mouseup 1; sleep 0.2; xkey up f >/dev/null; fi
      sleep 0.4
      [ "$(count on 65)" -eq "$(count off 65)" ] ||
        fail "$1 ($first up first): $(count on 65) note-ons and $(count off 65) note-offs of 65"
    done
    echo "ok: $1: a note held by a key and the mouse ends once per strike"
  }

  # A seeded random walk, as in the unit suite but through the real window, menus and X focus:
  # keys pressed and released at the keyboard, under the panel menu, under the manual and in
  # another client, the on-screen C5 pressed with the mouse, the focus moved between them. Then,
  # with every key and the mouse up: each note was queued on and off in turn and ends off, every
  # press at the keyboard played, and no key that went down anywhere else sounded while it was
  # down. Seeds from Q51_TYPING_WALK_SEEDS (default 4, which once failed: a key pressed under the
  # menu sounded, then 1 and 2).
  case_walk() {
    for seed in ${Q51_TYPING_WALK_SEEDS:-4 1 2}; do walk_seed "$1" "$seed"; done
    echo "ok: $1: seeds ${Q51_TYPING_WALK_SEEDS:-4 1 2} hold"
  }
  walk_seed() {
    rnd=$2; steps="$home/walk-$2.steps"; : >"$steps"; : >"$log"
    down=""; where=keyboard; base=keyboard; mouse=up
    rand() { rnd=$(( (rnd * 1103515245 + 12345) % 2147483648 )); r=$(( rnd / 65536 % $1 )); }
    note_of() { case $1 in a) echo 60;; s) echo 62;; d) echo 64;; f) echo 65;; g) echo 67;; h) echo 69;; j) echo 71;; esac; }
    to_base() { # back from a menu or another client to the keyboard or the manual
      case $where in
        menu) xdotool key Escape; sleep 0.3;;
        outside) stop_probe; xdotool windowfocus --sync "$win"; sleep 0.3;;
      esac
      where=$base; echo "focus $where" >>"$steps"
    }
    i=0
    while [ "$i" -lt 30 ]; do
      i=$((i + 1)); rand 100
      if [ "$r" -lt 35 ]; then
        rand 7; k="$(echo a s d f g h j | cut -d " " -f $((r + 1)))"
        case " $down " in *" $k "*) continue;; esac
        t="$(xkey down "$k")"; down="$down $k"; echo "press $k $t $where" >>"$steps"
      elif [ "$r" -lt 65 ]; then
        [ -n "$down" ] || continue
        n=$(echo $down | wc -w); rand "$n"; k="$(echo $down | cut -d " " -f $((r + 1)))"
        t="$(xkey up "$k")"; down="$(echo " $down " | sed "s/ $k / /; s/^ *//; s/ *\$//")"
        echo "release $k $t $where" >>"$steps"
      elif [ "$r" -lt 75 ]; then
        [ "$where" = keyboard ] || continue
        if [ "$mouse" = up ]; then xdotool mousemove $(face 729 650); sleep 0.05; xdotool mousedown 1; mouse=down
        else xdotool mouseup 1; mouse=up; fi
        echo "mouse $mouse" >>"$steps"
      else
        [ "$mouse" = up ] || continue
        rand 3
        case "$where:$r" in
          keyboard:0) click $(face 600 470) 3; sh "$Q51_VISIBLE_WINDOW" "^menu\$" 50 >/dev/null || fail "walk $2: no menu"
            where=menu;;
          keyboard:1) click $(face 36 21); base=manual; where=manual;;
          manual:0|manual:1) xdotool key Escape; sleep 0.4; base=keyboard; where=keyboard;;
          menu:*|outside:*) to_base;;
          *) start_probe "walk $2"; xdotool windowfocus --sync "$other"; sleep 0.2; where=outside;;
        esac
        echo "focus $where" >>"$steps"
      fi
      rand 3; sleep "0.$((r + 1))"
    done
    # Everything let go, at the keyboard.
    [ "$where" = keyboard ] || { [ "$where" = manual ] || to_base; }
    [ "$where" = manual ] && { xdotool key Escape; sleep 0.4; where=keyboard; base=keyboard; echo "focus keyboard" >>"$steps"; }
    [ "$mouse" = up ] || { xdotool mouseup 1; echo "mouse up" >>"$steps"; }
    for k in $down; do t="$(xkey up "$k")"; echo "release $k $t keyboard" >>"$steps"; done
    sleep 0.6
    verdict="$(awk -v steps="$steps" "
      BEGIN { split(\"a 60 s 62 d 64 f 65 g 67 h 69 j 71\", m, \" \"); for (i = 1; i < 14; i += 2) note[m[i]] = m[i + 1]
        n = 0; while ((getline line < steps) > 0) { split(line, f, \" \")
          if (f[1] == \"press\") { from[f[2]] = f[3]; at[f[2]] = f[4]; pressed[++n] = f[2] \" \" f[3] \" \" f[4] }
          if (f[1] == \"release\" && at[f[2]] != \"keyboard\" && at[f[2]] != \"\") foreign[++nf] = note[f[2]] \" \" from[f[2]] \" \" f[3] \" \" f[2] } }
      { t[NR] = \$1; kind[NR] = \$2; nn[NR] = \$3
        if (\$2 == \"on\") { if (on[\$3]) bad = bad \"note \" \$3 \" on twice; \"; on[\$3] = 1 }
        else { if (!on[\$3]) bad = bad \"note \" \$3 \" off without on; \"; on[\$3] = 0 } }
      END { for (x in on) if (on[x]) bad = bad \"note \" x \" still sounds; \"
        for (i = 1; i <= nf; i++) { split(foreign[i], f, \" \")
          for (j = 1; j <= NR; j++) if (kind[j] == \"on\" && nn[j] == f[1] && t[j] >= f[2] && t[j] <= f[3])
            bad = bad \"key \" f[4] \" from elsewhere sounded; \" }
        for (i = 1; i <= n; i++) { split(pressed[i], p, \" \"); if (p[3] != \"keyboard\") continue; ok = 0
          for (j = 1; j <= NR; j++) if (kind[j] == \"on\" && nn[j] == note[p[1]] && t[j] >= p[2] - 20000 && t[j] <= p[2] + 300000) ok = 1
          if (!ok) bad = bad \"press of \" p[1] \" at the keyboard did not play; \" }
        print bad }" "$log")"
    [ -z "$verdict" ] || { echo "-- walk $2 steps:"; cat "$steps"; fail "walk $2: $verdict"; }
  }

  for c in ${Q51_TYPING_CASES:-save_clicked step_then_note ctrl_s_under_manual escape_manual escape_save \
      escape_library escape_sheet options_escape settings_escape dismissing_click other_client \
      menu_keyup menu_choice_keeps_note focus_round_trip held_from_elsewhere focus_nowhere \
      manual_press_away key_and_mouse ctrl_s_replaces walk}; do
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
