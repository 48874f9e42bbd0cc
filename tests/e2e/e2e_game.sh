#!/usr/bin/env bash
# The built game under Xvfb with a window manager, driven by xdotool: start-up
# with the splash, the window centred, F10, the folder afterwards, the position
# restored by a second start, a game played to its end into the TOP10 table, a
# kill during the name dialog that must leave the table file intact, a
# heavy piece of music chosen with F7, the scale factor (whole, and lower
# where a window would not fit the screen), and the boss key with no window
# manager.
#
#   e2e_game.sh <folder with zintra and zintra.dat> <folder for screenshots>
set -euo pipefail
. "$(dirname "$0")/xsession.sh"
game_test_args "$@"
start_x

game_folder

# --- first start: the splash, then the game window at the centre
xprop -root -spy _NET_CLIENT_LIST >"$WORK/clients.log" 2>/dev/null &
SPY=$!
start_game
kill $SPY
first_client=$(grep -o '0x[0-9a-f]*' "$WORK/clients.log" | head -n 1)
[ -n "$first_client" ] && [ "$((first_client))" != "$((GAME))" ] || fail "no splash window was shown before the game window"
read -r x y < <(window_position "$GAME")
[ "$x $y" = "383 199" ] || fail "game window at $x,$y, not centred at 383,199"
import -window root "$SHOTS/game-start.png"

# move it, quit with F10, and look at the folder
xdotool windowmove --sync "$GAME" 100 50
quit_game
files=$(ls | grep -v -e game.log -e clients.log | tr '\n' ' ')
[ "$files" = "zintra.dat zintra.zin " ] || fail "files left after closing: $files"
[ "$(stat -c %s zintra.zin)" = 532 ] || fail "zintra.zin is not 532 bytes"

# --- second start: the window where the first one left it, with the boss key
# on and an empty disguise title (written into the settings the first quit made)
"$GAME_DIR/zintra-sim" settings zintra.zin title "" boss on
start_game
read -r x y < <(window_position "$GAME")
[ "$x $y" = "100 50" ] || fail "second start at $x,$y, not at 100,50"

# the boss key: a blank task-bar title while minimised, the own one after
title_of() { xprop -id "$GAME" "$1" | sed 's/^[^=]*= //'; }
title_is() { [ "$(title_of _NET_WM_NAME)" = "$1" ]; }
xdotool windowactivate --sync "$GAME" key BackSpace
# (a single space: task bars write their own words where a title is empty)
wait_for 10 title_is '" "' || fail "the disguise title is $(title_of _NET_WM_NAME), not blank"
[ "$(title_of WM_NAME)" = '" "' ] || fail "WM_NAME is $(title_of WM_NAME) while disguised"
xdotool windowactivate --sync "$GAME"
wait_for 10 title_is "\"$ZINTRA_TITLE\"" || fail "after restoring the title is $(title_of _NET_WM_NAME)"
[ "$(title_of _NET_WM_ICON_NAME)" = "\"$ZINTRA_TITLE\"" ] || fail "after restoring the icon's title is $(title_of _NET_WM_ICON_NAME)"

# a second start in the same folder (the menu entry again, a shell's "New
# Window") brings the running game to the front and ends without a word
wm_state() { xprop -id "$GAME" WM_STATE | grep -q "$1"; }
xdotool windowminimize --sync "$GAME"
wait_for 10 wm_state Iconic || fail "the game window was not minimised"
"$GAME_DIR/zintra" >"$WORK/second.log" 2>&1 &
SECOND=$!
wait_for 30 sh -c "! kill -0 $SECOND" || fail "the second start did not end"
wait "$SECOND" || fail "the second start ended with an error: $(cat "$WORK/second.log")"
said=$(grep -v XDG_RUNTIME_DIR "$WORK/second.log" || true)
[ -z "$said" ] || fail "the second start said: $said"
wait_for 10 wm_state Normal || fail "the second start did not bring the game back"
wait_for 10 title_is "\"$ZINTRA_TITLE\"" || fail "the game came back disguised: $(title_of _NET_WM_NAME)"
has_window ZINTRA && fail "a box showed for the second start"

# the slot chooser: the window manager's title bar, with no buttons on it
xdotool windowactivate --sync "$GAME" key F3
await_window 10 "Load game" || fail "the chooser did not open"
CHOOSER=$WINDOW
motif_hints() { xprop -id "$CHOOSER" _MOTIF_WM_HINTS | sed 's/^[^=]*= //'; }
chooser_hints_are() { [ "$(motif_hints)" = "$1" ]; }
wait_for 10 chooser_hints_are "0x3, 0x4, 0xa, 0x0, 0x0" || fail "chooser's Motif hints are $(motif_hints)"
wait_for 10 is_viewable "$CHOOSER" || fail "the chooser is not shown"
# Transient for the game window, so that every window manager keeps it above it.
owner=$(xprop -id "$CHOOSER" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[ "$owner" = "$(printf '0x%x' "$GAME")" ] || fail "the chooser is transient for ${owner:-nothing}, not the game window"
import -window root "$SHOTS/chooser.png"
xdotool windowactivate --sync "$CHOOSER" key Return   # Cancel holds the focus
wait_for 10 is_gone "$CHOOSER" || fail "the chooser stayed open"

# --- a game to its end: drop every figure until the result box appears
play_to_the_end() {
  xdotool windowactivate --sync "$GAME" key Return   # New game dialog
  await_window 10 "New game" || fail "the New game dialog did not open"
  NEW=$WINDOW
  xdotool windowactivate --sync "$NEW" key Return     # Play holds the focus
  wait_for 10 is_gone "$NEW" || fail "Play did not start the game"
  xdotool windowactivate --sync "$GAME"
  # Down drops like Space, and does nothing to a dialog that may just have
  # opened (Space would press its button).
  for _ in $(seq 1 80); do
    has_window FINAL && return 0
    xdotool key Down
    wait_for 1.5 has_window FINAL || true
  done
  fail "the game did not end"
}
play_to_the_end
import -window root "$SHOTS/game-final.png"
await_window 10 FINAL || fail "the result box went away"
FINAL=$WINDOW
xdotool windowactivate --sync "$FINAL" key Return            # Ok in the result box
wait_for 10 is_gone "$FINAL" || fail "the result box stayed"
await_window 10 TOP10 || fail "no TOP10 message"      # the file is made anew
BOX=$WINDOW
xdotool windowactivate --sync "$BOX" key Return
wait_for 10 is_gone "$BOX" || fail "the TOP10 message stayed"
await_window 10 TOP10 || fail "no name dialog"
NAME=$WINDOW
import -window root "$SHOTS/game-name.png"
xdotool windowactivate --sync "$NAME" type "Tester"
xdotool key Return
await_window 10 "The table of records" || fail "the table did not show"
TABLE=$WINDOW
import -window root "$SHOTS/game-table.png"
xdotool windowactivate --sync "$TABLE" key Return
wait_for 10 is_gone "$TABLE" || fail "the table stayed open"
[ "$(head -c 7 zintra.top | tail -c 6)" = "Tester" ] || fail "row 1 of zintra.top is not Tester"

# --- a kill while the name dialog is open leaves the table file as it was
cp zintra.top table-before
play_to_the_end
await_window 10 FINAL || fail "the result box went away"
FINAL=$WINDOW
xdotool windowactivate --sync "$FINAL" key Return
wait_for 10 has_window TOP10 || fail "no name dialog in the second game"
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
cmp -s zintra.top table-before || fail "zintra.top changed by a kill during the name dialog"

# --- heavy music: F7 with the largest piece the game takes (4 MB, half a
# million notes) keeps the window answering (F6 brings the table within a
# second while the piece loads) and the memory bounded
python3 - "$WORK/big.mid" <<'PY'
import struct, sys
track = bytearray(b"\x00\xc0\x00")
i = 0
while len(track) < 4 * 1024 * 1024 - 200:
    note = 40 + i % 40
    track += bytes([1, 0x90, note, 80, 1, 0x80, note, 0])
    i += 1
track += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)
PY
start_game
xdotool key F7
await_window 10 "Select file for play..." || fail "F7 opened no file dialog"
OPEN=$WINDOW
xdotool windowactivate --sync "$OPEN" type "$WORK/big.mid"
xdotool key Return
wait_for 10 is_gone "$OPEN" || fail "the file dialog stayed open"
xdotool windowactivate --sync "$GAME" key F6
await_window 1 "The table of records" || fail "the window did not answer within a second while the piece loaded"
TABLE=$WINDOW
sleep 2  # the piece loaded and playing
rss=$(awk '/VmRSS/{print $2}' "/proc/$APP_PID/status")
[ "$rss" -lt 300000 ] || fail "the game holds $rss KiB with the piece loaded"
grep -q "MIDI" game.log && fail "the piece was refused: $(grep MIDI game.log)"
xdotool windowactivate --sync "$TABLE" key Return
wait_for 10 is_gone "$TABLE" || fail "the table stayed open"
quit_game

# --- scaled by 2 on a 1920x1080 screen: the window twice its size, the
# pictures doubled pixel for pixel (crisp), the texts drawn at the larger
# size; 1.5 rounds to 2
stop_x
XVFB_SCREEN=1920x1080 start_x
for factor in 2 1.5; do
  QT_SCALE_FACTOR=$factor start_game
  read -r w h < <(window_size "$GAME")
  [ "$w $h" = "514 740" ] || fail "at scale $factor the window is ${w}x$h, not 514x740"
  read -r x y < <(window_position "$GAME")
  import -window root "$WORK/scaled.png"
  [ "$factor" = 2 ] && cp "$WORK/scaled.png" "$SHOTS/game-2x.png"
  # a piece of the title picture: every pixel of it a 2x2 block of one colour
  convert "$WORK/scaled.png" -crop "120x120+$((x + 26))+$((y + 174))" +repage "$WORK/piece.png"
  convert "$WORK/piece.png" -sample 50% -sample 200% "$WORK/blocks.png"
  [ "$(compare -metric AE "$WORK/piece.png" "$WORK/blocks.png" null: 2>&1)" = 0 ] \
    || fail "at scale $factor the title picture is not doubled pixel for pixel"
  quit_game
done

# --- on a 1366x768 screen the About window at 2 would be 850 pixels tall,
# its Close button off the screen: 2 and 1.5 round down to 1
stop_x
XVFB_SCREEN=1366x768 start_x
for factor in 2 1.5; do
  QT_SCALE_FACTOR=$factor start_game
  [ "$(window_size "$GAME")" = "257 370" ] \
    || fail "at scale $factor on 1366x768 the window is $(window_size "$GAME"), not 257 370"
  quit_game
done

# --- no window manager: nothing hides the game for the boss key, so the
# disguise comes off again and the boss key keeps working
stop_wm
"$GAME_DIR/zintra" >>"$WORK/game.log" 2>&1 &
APP_PID=$!
await_window 30 "$ZINTRA_TITLE" || fail "the game window did not appear without a window manager"
GAME=$WINDOW
for round in 1 2; do
  xdotool windowfocus --sync "$GAME" key BackSpace
  wait_for 10 title_is '" "' || fail "no window manager: the boss key did not disguise the game (round $round)"
  wait_for 10 title_is "\"$ZINTRA_TITLE\"" \
    || fail "no window manager: the game stayed disguised for good (round $round)"
  xwininfo -id "$GAME" | grep -q IsViewable || fail "no window manager: the game window is not shown"
done
import -window root "$SHOTS/game-no-wm.png"
xdotool windowfocus --sync "$GAME" key F10
wait_for 30 sh -c "! kill -0 $APP_PID" || fail "F10 did not end the program without a window manager"
wait "$APP_PID" || fail "the program ended with an error"
APP_PID=
echo "e2e game: passed"
