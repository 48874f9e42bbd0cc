#!/usr/bin/env bash
# Two monitors (RandR monitors on one Xvfb screen: an 800x600 primary on the
# left, a 1920x1080 one on its right) under openbox: the game moved to the
# second monitor opens its dialogs centred there, and a box over its window,
# not on the primary monitor where they were made.
#
#   e2e_monitors.sh <folder with zintra and zintra.dat> <folder for screenshots>
set -euo pipefail
. "$(dirname "$0")/xsession.sh"
game_test_args "$@"
command -v xrandr >/dev/null || { echo "SKIPPED: xrandr is not installed"; exit 0; }
XVFB_SCREEN=2720x1080 start_server
xrandr --setmonitor LEFT 800/211x600/158+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 1920/508x1080/286+800+0 none >/dev/null
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "two monitors were not made: $(xrandr --listmonitors)"
start_wm openbox || fail "$WM_FAILURE"
game_folder

at_exit '[ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null'
start_game
read -r x y < <(window_position "$GAME")
[ "$x $y" = "271 115" ] || fail "the first start is at $x,$y, not centred on the primary monitor at 271,115"

# Moved to the second monitor: About centred there.
xdotool windowmove --sync "$GAME" 1500 300
xdotool windowactivate --sync "$GAME" key F1
await_window 10 " About ZINTRA Classic" || fail "F1 opened no About window"
ABOUT=$WINDOW
read -r w h < <(window_size "$ABOUT")
read -r x y < <(window_position "$ABOUT")
[ "$x $y" = "$((800 + (1920 - w) / 2)) $(((1080 - h) / 2))" ] \
  || fail "About is at $x,$y, not centred on the game's monitor"
xdotool windowactivate --sync "$ABOUT" key Return
wait_for 10 is_gone "$ABOUT" || fail "About stayed open"

# The table, and the box that it was made anew over it, on that monitor too.
xdotool windowactivate --sync "$GAME" key F6
await_window 10 TOP10 || fail "F6 showed no box"
BOX=$WINDOW
TABLE=$(window_named "The table of records")
import -window root "$SHOTS/monitors.png"
for window in "$TABLE" "$BOX"; do
  read -r x y < <(window_position "$window")
  [ "$x" -ge 800 ] || fail "$(xdotool getwindowname "$window") is at $x,$y, on the primary monitor"
done
xdotool windowactivate --sync "$BOX" key Return
wait_for 10 is_gone "$BOX" || fail "the box stayed open"
xdotool windowactivate --sync "$TABLE" key Return
wait_for 10 is_gone "$TABLE" || fail "the table stayed open"

quit_game
echo "e2e monitors: passed"
