#!/usr/bin/env bash
# The same steps under the window managers of the desktops players use:
# openbox, mutter (GNOME) in X11 mode, kwin (KDE) with Breeze and xfwm4 (Xfce)
# with its panel, each on a fresh Xvfb; a window manager that is not installed
# or does not start is skipped with a message. Under each: the TOP10 box over
# the table window, a click on the game window while it is up, and the table
# window back on top after OK; the chooser transient for the game window, and
# minimised by the window manager taking the game with it and restored with
# it; every window of the game opened once (About, Boss options, New game,
# the save chooser and the saved game's name, the result, the name for the
# table, the table), each stacked above the window that opened it; the boss
# key with an empty disguise title. Screenshots of every step go
# to <folder for screenshots>/<window manager>-*.png, and the actions each
# window manager allows the dialogs to <window manager>-actions.txt.
#
#   e2e_desktops.sh <folder with zintra and zintra.dat> <folder for screenshots>
set -euo pipefail
. "$(dirname "$0")/xsession.sh"
game_test_args "$@"
export XVFB_SCREEN=1280x1024

scratch_folder
start_server

# Some window managers let a program activate a window only with a recent
# user time: a click on the glass (which does nothing) gives the game the
# keyboard everywhere.
focus_game() {
  local gx gy
  xdotool windowactivate --sync "$GAME" 2>/dev/null || true
  read -r gx gy < <(window_position "$GAME")
  xdotool mousemove $((gx + 70)) $((gy + 120)) click 1
  sleep 0.3
}

owner_of() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p'; }
hex() { printf '0x%x' "$1"; }
# A dialog or box: off the task bar and the pager, and not asking to stay
# above other programs (its owner keeps it above the game).
net_states() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed 's/^[^=]*= //'; }
off_taskbar() {
  local states
  states=$(net_states "$1")
  [[ $states == *_NET_WM_STATE_SKIP_TASKBAR* && $states == *_NET_WM_STATE_SKIP_PAGER* && $states != *_NET_WM_STATE_ABOVE* ]]
}
window_class() { xprop -id "$1" WM_CLASS | sed 's/^[^=]*= //'; }
# The windows from bottom to top, as the window manager stacks them.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,//g'; }
# Whether window $1 is stacked above window $2 (their frames, as the window
# manager lists the clients).
above() {
  local list i a=-1 b=-1
  read -ra list < <(stacking)
  for i in "${!list[@]}"; do
    [ "$((list[i]))" = "$(($1))" ] && a=$i
    [ "$((list[i]))" = "$(($2))" ] && b=$i
  done
  [ "$a" -ge 0 ] && [ "$b" -ge 0 ] && [ "$a" -gt "$b" ]
}
iconic() { xprop -id "$1" WM_STATE | grep -q 'Iconic'; }
normal() { xprop -id "$1" WM_STATE | grep -q 'Normal'; }
shot() { import -window root "$SHOTS/$WM-$1.png" 2>/dev/null || true; }
actions() { echo "$1: $(xprop -id "$2" _NET_WM_ALLOWED_ACTIONS | sed 's/^[^=]*= //')" >>"$SHOTS/$WM-actions.txt"; }


# open_dialog TITLE OPENER NAME: waits for the newest window called TITLE
# (another of that title may stand under it), checks that the window manager
# stacks it above OPENER, and keeps a screenshot as <wm>-NAME.png; DIALOG is
# the window.
open_dialog() {
  local title=$1 opener=$2 name=$3 w
  newest() {
    DIALOG=""
    for w in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      [ "$w" = "${SKIP:-}" ] || DIALOG=$w
    done
    [ -n "$DIALOG" ]
  }
  wait_for 10 newest || fail "$WM: the $name window did not open"
  wait_for 10 is_viewable "$DIALOG" || fail "$WM: the $name window is not shown"
  wait_for 10 above "$DIALOG" "$opener" || fail "$WM: the $name window is under the window that opened it (stacking: $(stacking))"
  wait_for 5 off_taskbar "$DIALOG" || fail "$WM: the $name window is not off the task bar and pager ($(net_states "$DIALOG"))"
  sleep 0.3
  shot "$name"
}

# close_dialog KEY...: the keys that close DIALOG, then it must be gone.
close_dialog() {
  xdotool windowactivate --sync "$DIALOG" 2>/dev/null || true
  xdotool key "$@"
  wait_for 10 is_gone "$DIALOG" || fail "$WM: a dialog stayed open after $*"
}

# Every window of the game once, each above the window that opened it.
tour() {
  focus_game
  xdotool key F1
  open_dialog " About ZINTRA Classic" "$GAME" about
  close_dialog Return   # Close holds the focus

  focus_game
  xdotool key F11
  open_dialog "Boss options" "$GAME" boss-options
  read -r bx by < <(window_position "$DIALOG")
  xdotool mousemove $((bx + 238)) $((by + 137)) click 1   # its Ok button
  wait_for 10 is_gone "$DIALOG" || fail "$WM: Boss options stayed open"

  focus_game
  xdotool key F4
  open_dialog "New game" "$GAME" new-game
  close_dialog Return   # Play holds the focus

  # saving the running game: the chooser, then the name of the saved game
  focus_game
  xdotool key F2
  open_dialog "Save game" "$GAME" save-chooser
  local chooser=$DIALOG
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
  xdotool key Tab Return   # from Cancel to the first slot
  SKIP=$chooser open_dialog "Save game" "$chooser" save-name
  xdotool windowactivate --sync "$DIALOG" 2>/dev/null || true
  xdotool type "Tour"
  close_dialog Return
  wait_for 10 is_gone "$chooser" || fail "$WM: the chooser stayed open after saving"

  # the game to its end: the result, the name for the table, the table
  focus_game
  for _ in $(seq 1 80); do
    has_window FINAL && break
    xdotool key Down
    wait_for 1.5 has_window FINAL || true
  done
  open_dialog FINAL "$GAME" result
  close_dialog Return
  open_dialog TOP10 "$GAME" name
  xdotool type "Tour"
  close_dialog Return
  open_dialog "The table of records" "$GAME" table-after-game
  close_dialog Return
}

run_steps() {
  rm -rf "$WORK/folder"; mkdir "$WORK/folder"; cd "$WORK/folder"
  cp "$GAME_DIR/zintra.dat" .
  : >"$SHOTS/$WM-actions.txt"
  start_game "$WM"
  shot game
  # the class is the program's name, which window lists show, and ties the
  # running game to its desktop entry, which claims it
  [ "$(window_class "$GAME")" = "\"zintra\", \"$ZINTRA_NAME\"" ] || fail "$WM: the game window's class is $(window_class "$GAME")"
  grep -qx "StartupWMClass=$ZINTRA_NAME" "$GAME_DIR/../dist/$ZINTRA_APP_ID.desktop" ||
    fail "the desktop entry does not claim the class $ZINTRA_NAME"

  # F7: the file dialog belongs to the game window and stays off the task bar
  focus_game
  xdotool key F7
  open_dialog "Select file for play..." "$GAME" music-file-dialog
  [ "$(owner_of "$DIALOG")" = "$(hex "$GAME")" ] || fail "$WM: the file dialog is transient for $(owner_of "$DIALOG"), not the game window"
  close_dialog Escape

  # F6 with no table: the box over the table window, transient for it
  focus_game
  xdotool key F6
  await_window 10 "The table of records" || fail "$WM: the table window is not shown under its box"
  TABLE=$WINDOW
  open_dialog TOP10 "$TABLE" box
  BOX=$DIALOG
  [ "$(owner_of "$BOX")" = "$(hex "$TABLE")" ] || fail "$WM: the box is transient for $(owner_of "$BOX"), not the table window"
  # moved and closed only (Motif functions move and close; title and border)
  box_hints() { xprop -id "$BOX" _MOTIF_WM_HINTS | sed 's/^[^=]*= //'; }
  box_hints_are() { [ "$(box_hints)" = "0x3, 0x24, 0xa, 0x0, 0x0" ]; }
  wait_for 10 box_hints_are || fail "$WM: the box's Motif hints are $(box_hints)"
  actions "message box" "$BOX"
  # a click on the game window while the box is up, then OK: the table
  # window comes back above the game window
  # (the glass's bottom rows, below the table window)
  read -r gx gy < <(window_position "$GAME")
  gh=$(xwininfo -id "$GAME" | awk '/Height:/{print $2}')
  xdotool mousemove $((gx + 20)) $((gy + gh - 12)) click 1
  sleep 0.5
  xdotool windowactivate --sync "$BOX" 2>/dev/null || true
  xdotool key Return
  wait_for 10 is_gone "$BOX" || fail "$WM: the box stayed open"
  wait_for 10 above "$TABLE" "$GAME" || fail "$WM: the table window is under the game window (stacking: $(stacking))"
  actions "table window" "$TABLE"
  sleep 0.3  # the table redrawn where the box was
  shot table
  xdotool windowactivate --sync "$TABLE" 2>/dev/null || true
  xdotool key Return   # its Ok button
  wait_for 10 is_gone "$TABLE" || fail "$WM: the table stayed open"

  # the chooser: transient for the game window; minimised by the window
  # manager it takes the game with it, and both come back
  focus_game
  xdotool key F3
  await_window 10 "Load game" || fail "$WM: the chooser did not open"
  CHOOSER=$WINDOW
  wait_for 10 is_viewable "$CHOOSER" || fail "$WM: the chooser is not shown"
  [ "$(owner_of "$CHOOSER")" = "$(hex "$GAME")" ] || fail "$WM: the chooser is transient for $(owner_of "$CHOOSER"), not the game window"
  sleep 0.5
  actions "chooser" "$CHOOSER"
  shot chooser
  xdotool windowminimize "$CHOOSER"
  if wait_for 5 iconic "$CHOOSER"; then
    if ! wait_for 10 iconic "$GAME"; then
      # xfwm4 does not always iconify a window whose modal dialog is up
      [ "$WM" = xfwm4 ] || fail "$WM: the chooser was minimised without the game window"
      echo "$WM: minimised the chooser but kept the game window (it stays as it was)"
    fi
    shot minimised
    xdotool windowactivate "$CHOOSER" 2>/dev/null || xdotool windowmap "$CHOOSER"
    wait_for 10 normal "$CHOOSER" || fail "$WM: the chooser did not come back"
    wait_for 10 normal "$GAME" || fail "$WM: the game window did not come back with the chooser"
  else
    echo "$WM: does not minimise the chooser (it stays as it was)"
  fi
  xdotool windowactivate --sync "$CHOOSER" 2>/dev/null || true
  xdotool key Return   # Cancel holds the focus
  wait_for 10 is_gone "$CHOOSER" || fail "$WM: the chooser stayed open"

  tour

  # Yes/No the same on every desktop: Escape keeps the table, Backspace in
  # the box hides the game with it, Enter (Yes, the default) clears it
  quit_game "$WM"
  python3 - <<'PY'
import struct
rows = []
for n in range(10):
    name = b"Row%d" % n
    row = bytes([len(name)]) + name.ljust(23, b"\0") + struct.pack("<iii", 1000 - n, n, 1998 if n == 0 else 1)
    rows.append(row)
open("zintra.top", "wb").write(b"".join(rows))
PY
  cp zintra.top "$WORK/table-before"
  start_game "$WM"
  focus_game
  xdotool key F6
  open_dialog "The table of records" "$GAME" table-to-clear
  TABLE=$DIALOG
  clear_button() {
    local tx ty
    read -r tx ty < <(window_position "$TABLE")
    xdotool mousemove $((tx + 3 + 172)) $((ty + 27 + 236)) click 1
  }
  clear_button
  open_dialog TOP10 "$TABLE" clear-question
  [ "$(owner_of "$DIALOG")" = "$(hex "$TABLE")" ] || fail "$WM: the question is transient for $(owner_of "$DIALOG"), not the table window"
  close_dialog Escape
  sleep 0.5  # time for a write that must not come
  cmp -s zintra.top "$WORK/table-before" || fail "$WM: Escape on \"Clear. Are You sure?\" cleared the table"
  clear_button
  open_dialog TOP10 "$TABLE" clear-question-again
  # a click on the box's text gives it the keyboard on every window manager
  # (xfwm4 may hold an activation back), then Backspace there
  backspace_in_box() {
    local bx by
    read -r bx by < <(window_position "$DIALOG")
    xdotool mousemove $((bx + 20)) $((by + 12)) click 1
    xdotool key BackSpace
    wait_for 5 iconic "$GAME"
  }
  if backspace_in_box || backspace_in_box; then
    xdotool windowactivate "$GAME" 2>/dev/null || xdotool windowmap "$GAME"
    wait_for 10 normal "$GAME" || fail "$WM: the game did not come back after Backspace in the box"
    wait_for 10 is_viewable "$DIALOG" || fail "$WM: the question did not come back with the game"
  elif [ "$WM" = xfwm4 ]; then
    # xfwm4 does not always iconify a window whose modal dialog is up
    echo "$WM: did not minimise the game for Backspace in a message box (it stays as it was)"
  else
    fail "$WM: Backspace in a message box did not hide the game"
  fi
  close_dialog Return
  # (the table is written once the box has gone)
  wait_for 5 sh -c "! cmp -s zintra.top '$WORK/table-before'" || fail "$WM: Enter on \"Clear. Are You sure?\" kept the table"
  # its Ok button (Clear holds the focus now)
  read -r tx ty < <(window_position "$TABLE")
  xdotool mousemove $((tx + 3 + 68)) $((ty + 27 + 234)) click 1
  wait_for 10 is_gone "$TABLE" || fail "$WM: the table stayed open"

  # the boss key with an empty disguise title (written into the settings by
  # the first quit): nothing on the task bar names the game
  quit_game "$WM"
  "$GAME_DIR/zintra-sim" settings zintra.zin title "" boss on
  start_game "$WM"
  focus_game
  xdotool key BackSpace
  wait_for 10 iconic "$GAME" || fail "$WM: the boss key did not hide the game"
  [ "$(xprop -id "$GAME" _NET_WM_NAME | sed 's/^[^=]*= //')" = '" "' ] || fail "$WM: the disguise title is not blank"
  # disguised, the window's class is no desktop entry's: shells name it by
  # its own (disguised) title and icon
  [ "$(window_class "$GAME")" = '"document", "Document"' ] || fail "$WM: the disguised window's class is $(window_class "$GAME")"
  shot disguised
  xdotool windowactivate "$GAME" 2>/dev/null || xdotool windowmap "$GAME"
  wait_for 10 normal "$GAME" || fail "$WM: the game did not come back from its disguise"
  class_back() { [ "$(window_class "$GAME")" = "\"zintra\", \"$ZINTRA_NAME\"" ]; }
  wait_for 10 class_back || fail "$WM: the game's class did not come back after the disguise ($(window_class "$GAME"))"
  quit_game "$WM"
  cd "$WORK"
}

ran=0
for WM in ${E2E_WINDOW_MANAGERS:-openbox mutter kwin xfwm4}; do
  if ! start_wm "$WM"; then
    echo "SKIPPED $WM: $WM_FAILURE"
    stop_wm
    continue
  fi
  run_steps
  echo "passed under $WM"
  ran=$((ran + 1))
  stop_wm
done
[ "$ran" -gt 0 ] || fail "no window manager could be started"
