#!/usr/bin/env bash
# The desktop layer under a real X server and window manager: the caption bar
# in a screenshot, the application title, dragging by the caption without a
# deactivation, a held key, another program becoming active, minimising every
# window at once, a modal dialog and a message box.
#
#   e2e_platform.sh <demo program> <folder for screenshots>
set -euo pipefail
DEMO=$(readlink -f "$1")
SHOTS=$2
mkdir -p "$SHOTS"
. "$(dirname "$0")/xsession.sh"
start_x
LOG=$(mktemp)
at_exit 'rm -f "$LOG"'

"$DEMO" >"$LOG" 2>"$SHOTS/demo.log" &
APP_PID=$!
await_window 30 "Demo application" || { cat "$SHOTS/demo.log" >&2; fail "the demo window did not appear"; }
MAIN=$WINDOW
await_window 10 "Second form" || fail "the second form did not appear"
SECOND=$WINDOW
xdotool windowactivate --sync "$MAIN"

# The application title is the main window's own title as the window manager sees it.
xprop -id "$MAIN" _NET_WM_NAME | grep -q '"Demo application"' || fail "_NET_WM_NAME is not the application title"

# The caption bar: red at its left end, the highlight colour at its right end.
import -window root "$SHOTS/platform-start.png"
read -r x y < <(window_position "$MAIN")
left=$(convert "$SHOTS/platform-start.png" -format "%[pixel:p{$((x + 4)),$((y + 5))}]" info:)
case "$left" in srgb\(255,0,0\)|red) ;; *) fail "caption bar starts with $left, not red" ;; esac
right=$(convert "$SHOTS/platform-start.png" -format "%[pixel:p{$((x + 200)),$((y + 5))}]" info:)
[ "$right" != "$left" ] || fail "the caption bar has no gradient"

# Dragging the caption moves the window and is no deactivation. The window
# manager takes over the move only once the program has read the button press,
# so the first moves, sent with the press, reach the program itself; the pointer
# goes on moving, a few pixels at a time, until the window follows. The button
# stays held a second longer, as a hand holds it: longer than Qt waits before it
# reports the window manager's grab of the keyboard as a deactivation.
xdotool mousemove $((x + 60)) $((y + 14)) mousedown 1 mousemove_relative 2 2 mousemove_relative 2 2
drag_step() {
  xdotool mousemove_relative 2 2
  [ "$(window_position "$MAIN" | cut -d' ' -f1)" != "$x" ]
}
wait_for 10 drag_step || { xdotool mouseup 1; fail "the drag did not move the window"; }
xdotool mousemove_relative 20 20 sleep 1 mousemove_relative 10 10 mouseup 1
xdotool windowactivate --sync "$MAIN"
grep -q deactivate "$LOG" && fail "the drag was taken for a deactivation"

# A held key: repeated key-downs and one key-up.
# Held until the server's auto-repeat has given three key-downs, however long
# a busy machine takes.
three_downs() { [ "$(grep -c "keydown 32" "$LOG")" -ge 3 ]; }
xdotool keydown space
wait_for 20 three_downs || { xdotool keyup space; fail "a held key gave no repeated key-downs"; }
xdotool keyup space
wait_for 5 grep -q "keyup 32" "$LOG" || fail "no key-up"
downs=$(grep -c "keydown 32" "$LOG")
ups=$(grep -c "keyup 32" "$LOG")
[ "$downs" -ge 3 ] && [ "$ups" = 1 ] || fail "held key gave $downs downs and $ups ups"

# A modal dialog and a message box.
xdotool key M
await_window 10 "Modal dialog" || fail "the modal dialog did not show"
DIALOG=$WINDOW
import -window root "$SHOTS/platform-modal.png"
xdotool windowactivate --sync "$DIALOG" key Return
wait_for 10 is_gone "$DIALOG" || fail "the modal dialog did not close"
xdotool windowactivate --sync "$MAIN" key B
await_window 10 "Demo box" || fail "the message box did not show"
BOX=$WINDOW
import -window root "$SHOTS/platform-message.png"
xdotool windowactivate --sync "$BOX" key Return
wait_for 10 is_gone "$BOX" || fail "the message box did not close"
grep -q deactivate "$LOG" && fail "our own dialogs were taken for another program"

# A plain click on the caption (no move) is no move in progress: another
# program becoming active right after it is a deactivation all the same.
read -r cx cy < <(window_position "$MAIN")
xdotool mousemove $((cx + 60)) $((cy + 14)) click 1
sleep 0.3

# Another program becoming active: one deactivation.
xmessage -name other "another program" &
OTHER_PID=$!
wait_for 10 has_window other || fail "xmessage did not start"
xdotool windowactivate --sync "$(window_named other)"
wait_for 10 grep -q deactivate "$LOG" || fail "no deactivation"
[ "$(grep -c deactivate "$LOG")" = 1 ] || fail "more than one deactivation"
kill $OTHER_PID

# Minimising the application minimises every window at once.
xdotool windowactivate --sync "$MAIN" key BackSpace
wait_for 10 sh -c "xprop -id $MAIN WM_STATE | grep -q Iconic && xprop -id $SECOND WM_STATE | grep -q Iconic" \
  || fail "not every window was minimised"
grep -q minimize "$LOG" || fail "no minimise event"
echo "e2e platform: passed"
