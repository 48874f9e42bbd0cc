#!/usr/bin/env bash
# A whole game from a controller alone, in the built game under Xvfb and
# openbox: a virtual controller (SDL's) driven through the named pipe that
# ZINTRA_PAD_FIFO names, since no controller device exists here. Start, a
# figure moved to either wall and dropped, pause and resume, the game played
# to its end, the result box, the table's message and the name dialog answered
# (the empty name field takes the login name), the table closed, the game
# hidden and brought back with Guide. Presses written in one go (the table,
# New game and the chooser asked for at once, with and without zintra.top)
# open one dialog at a time; a hidden game takes nothing but Guide. No key is
# typed until F10 ends the program.
#
#   e2e_gamepad.sh <folder with zintra and zintra.dat> <folder for screenshots>
set -euo pipefail
. "$(dirname "$0")/xsession.sh"
game_test_args "$@"
start_x

game_folder
mkfifo "$WORK/pad"
# A runtime folder, as a session has, so that the game's standard error holds
# only what the game says.
mkdir -m 700 "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"

ZINTRA_PAD_FIFO="$WORK/pad" start_game

# The game holds the pipe open for writing too, so a write never waits.
pad() { echo "pad $*" >"$WORK/pad"; }
tap() {
  pad press 0 "$1"
  sleep 0.05
  pad release 0 "$1"
  sleep 0.15
}
# The glass: 8 x 16 cells of 18 pixels, from (4, 48) of the picture of
# 251 x 340 that fills the window below the game's caption, inside its border.
shoot() { import -window "$GAME" "$WORK/$1.png"; }
read -r WIDTH HEIGHT < <(window_size "$GAME")
LEFT=$(((WIDTH - 251) / 2))
TOP=$((HEIGHT - 340 - LEFT))
# centre COLUMN ROW: ImageMagick's escape for the colour at a cell's centre.
centre() { echo "%[pixel:p{$((LEFT + 4 + $1 * 18 + 9)),$((TOP + 48 + $2 * 18 + 9))}]"; }
cell() { convert "$WORK/$1.png" -format "$(centre "$2" "$3")" info:; }
EMPTY=
# column_used SHOT COLUMN: a cell of the column's bottom three rows is filled.
column_used() {
  local row
  for row in 13 14 15; do
    [ "$(cell "$1" "$2" "$row")" != "$EMPTY" ] && return 0
  done
  return 1
}
# figure_at COLUMN: a new shot ("moving") has a filled cell anywhere in the
# column, the falling figure's among them (all sixteen read in one go).
figure_at() {
  local format="" row
  shoot moving
  for row in $(seq 0 15); do
    format+="$(centre "$1" "$row")\n"
  done
  convert "$WORK/moving.png" -format "$format" info: | grep -qvxF "$EMPTY"
}
# landed SHOT COLUMN: a new shot has the column's bottom rows filled.
landed() { shoot "$1" && column_used "$1" "$2"; }
# still SHOT: the glass does not change in 1.5 s (two shots, SHOT1 and SHOT2,
# the same); moving_on SHOT: a new shot differs from SHOT.
still() {
  shoot "${1}1"
  sleep 1.5
  shoot "${1}2"
  compare -metric AE "$WORK/${1}1.png" "$WORK/${1}2.png" null: 2>/dev/null
}
moving_on() { shoot now && ! compare -metric AE "$WORK/$1.png" "$WORK/now.png" null: 2>/dev/null; }

# The windows of the game shown now besides the game window.
dialogs() {
  local n=0 w
  for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
    [ "$((w))" = "$((GAME))" ] || n=$((n + 1))
  done
  echo "$n"
}
no_dialogs() { [ "$(dialogs)" = 0 ]; }
# burst BUTTON...: each pressed and let go, all written to the pipe in one
# go; then, for two seconds, never more than one dialog at a time; then B
# until every dialog has gone (B leaves each of them, or Escape a box).
burst() {
  local lines= b most=0 n end
  for b in "$@"; do lines+="pad press 0 $b"$'\n'"pad release 0 $b"$'\n'; done
  printf '%s' "$lines" >"$WORK/pad"
  end=$(( ${EPOCHREALTIME/./} + 2000000 ))
  while [ "${EPOCHREALTIME/./}" -lt "$end" ]; do
    n=$(dialogs)
    [ "$n" -gt "$most" ] && most=$n
    sleep 0.05
  done
  [ "$most" -le 1 ] || fail "$* in one go: $most dialogs at once"
  for _ in 1 2 3 4 5 6; do
    [ "$(dialogs)" = 0 ] && break
    tap b
    wait_for 2 no_dialogs || true
  done
  [ "$(dialogs)" = 0 ] || fail "$* in one go: B did not leave every dialog"
  kill -0 "$APP_PID" || fail "$* in one go: the game ended"
}

pad connect 0

# Presses written in one go, first without zintra.top: the table (and its
# "file recreated" box), New game and the table again; then with it.
burst x start x
[ -f zintra.top ] || fail "the table was not made"
burst x x x
burst x start rightshoulder
import -window root "$SHOTS/gamepad-bursts.png"
rm zintra.top  # the game below makes it anew

# Start: Enter, the New game dialog; A presses Play, which holds the focus.
tap start
await_window 10 "New game" || fail "Start opened no New game dialog"
NEW=$WINDOW
import -window root "$SHOTS/gamepad-new.png"
tap a
wait_for 10 is_gone "$NEW" || fail "A did not press Play"
shoot empty
EMPTY=$(cell empty 3 15)

# The first figure to the left wall with the D-pad held (the keyboard's
# repeat: from the middle, one press moves it one cell), dropped with B; the
# next to the right wall with the stick. Held until the figure is there, and
# each drop waited for until it lies at the bottom: a busy machine moves it
# later, not otherwise.
pad press 0 left
wait_for 20 figure_at 0 || fail "the D-pad held did not move the figure to the left wall"
pad release 0 left
tap b
wait_for 10 landed left 0 || fail "the figure moved left and dropped is not at the left wall"
column_used left 7 && fail "the figure moved left and dropped reached the right wall"
pad axis 0 x 32767
wait_for 20 figure_at 7 || fail "the stick held did not move the figure to the right wall"
pad axis 0 x 0
tap b
wait_for 10 landed right 7 || fail "the figure moved right with the stick is not at the right wall"
import -window root "$SHOTS/gamepad-moved.png"

# Back pauses: nothing falls (a running game's figure falls a row in less
# than 1.5 s); Back again resumes and it falls on.
tap back
wait_for 20 still paused || fail "the glass went on changing after Back"
cmp -s "$WORK/paused1.png" "$WORK/right.png" && fail "Back did not show the paused glass"
import -window root "$SHOTS/gamepad-paused.png"
tap back
wait_for 10 moving_on paused2 || fail "the game did not resume after Back"

# To the end: Down drops as B does, and only moves the focus of a dialog that
# has just opened.
ended=
for _ in $(seq 1 80); do
  has_window FINAL && { ended=1; break; }
  tap down
  wait_for 1.5 has_window FINAL || true
done
[ -n "$ended" ] || fail "the game did not end"
await_window 10 FINAL || fail "the result box went away"
FINAL=$WINDOW
import -window root "$SHOTS/gamepad-final.png"
tap a                                                        # OK
wait_for 10 is_gone "$FINAL" || fail "A did not close the result box"
await_window 10 TOP10 || fail "no TOP10 message"      # the table is made anew
BOX=$WINDOW
tap a
wait_for 10 is_gone "$BOX" || fail "A did not close the TOP10 message"
await_window 10 TOP10 || fail "no name dialog"
NAME=$WINDOW
tap a                                                        # the login name, accepted
await_window 10 "The table of records" || fail "A did not accept a name"
TABLE=$WINDOW
import -window root "$SHOTS/gamepad-table.png"
tap a
wait_for 10 is_gone "$TABLE" || fail "A did not close the table"
login=$(id -un)
[ "$(head -c $((1 + ${#login})) zintra.top | tail -c ${#login})" = "$login" ] \
  || fail "row 1 of zintra.top is not $login"

# Guide is the boss key, and with no task bar at hand also what brings the
# game back. (SDL holds a quick release of Guide back 200 ms.)
iconic() { xprop -id "$GAME" WM_STATE | grep -q 'Iconic'; }
normal() { xprop -id "$GAME" WM_STATE | grep -q 'Normal'; }
tap guide
wait_for 10 iconic || fail "Guide did not hide the game"
sleep 0.4
tap guide
wait_for 10 normal || fail "Guide did not bring the game back"

# A game hidden by the boss key takes nothing but Guide: the table, New game,
# Back (which would resume the game the hide paused) and A change nothing.
tap start
await_window 10 "New game" || fail "Start opened no New game dialog"
tap a
wait_for 10 is_gone "$WINDOW" || fail "A did not press Play"
tap guide
wait_for 10 iconic || fail "Guide did not hide the game"
printf 'pad press 0 x\npad release 0 x\npad press 0 start\npad release 0 start\npad press 0 back\npad release 0 back\npad press 0 a\npad release 0 a\n' >"$WORK/pad"
sleep 1.5
[ "$(dialogs)" = 0 ] || fail "a hidden game opened a window for the controller"
iconic || fail "the hidden game came back without Guide"
sleep 0.4
tap guide
wait_for 10 normal || fail "Guide did not bring the game back"
shoot hidden2
sleep 1.5
shoot hidden3
compare -metric AE "$WORK/hidden2.png" "$WORK/hidden3.png" null: 2>/dev/null \
  || fail "the game hidden paused went on after the controller's keys"

pad disconnect 0
xdotool windowactivate --sync "$GAME" key F10
F10_AT=${EPOCHREALTIME/./}
wait_for 30 sh -c "! kill -0 $APP_PID" || fail "F10 did not end the program"
echo "e2e gamepad: F10 ended the game in $(( (${EPOCHREALTIME/./} - F10_AT) / 1000 )) ms"
wait "$APP_PID" || fail "the program ended with an error"
APP_PID=
[ ! -s "$WORK/game.log" ] || fail "the game said: $(cat "$WORK/game.log")"
echo "e2e gamepad: passed"
