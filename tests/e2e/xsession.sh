# Shared by the end-to-end tests: a private X server with a window manager, and
# small waiting helpers that poll a condition with a time limit.

# Fails the test, with a screenshot of the screen as it was when SHOTS is set.
fail() {
  FAILED=1
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    # What was on the screen, and whether the program under test still ran.
    echo "visible windows with a title:" >&2
    local w name
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      name=$(xdotool getwindowname "$w" 2>/dev/null) && echo "  $w \"$name\"" >&2
    done
    if [ -n "${APP_PID:-}" ]; then
      kill -0 "$APP_PID" 2>/dev/null && echo "the program is running" >&2 || echo "the program has ended" >&2
    fi
    [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/failure.png" 2>/dev/null
  fi
  exit 1
}

# What runs when the script ends, however it ends: the clean-up the script
# asked for with at_exit (the last asked for first), the X server stopped,
# and last the scratch folder removed, when nothing writes into it any more.
# A command that fails under set -e ends the script without a word, so such
# an end is named here with that command.
EXIT_HOOKS=()
at_exit() { EXIT_HOOKS=("$1" "${EXIT_HOOKS[@]}"); }
finish() {
  local rc=$1 hook
  if [ "$rc" -ne 0 ] && [ -z "${FAILED:-}" ]; then
    echo "FAIL: stopped by a command that failed (status $rc): $2" >&2
  fi
  set +eu
  for hook in "${EXIT_HOOKS[@]}"; do eval "$hook"; done
  stop_x
  [ -z "$WORK" ] || rm -rf "$WORK"
  exit "$rc"
}
trap 'finish $? "$BASH_COMMAND"' EXIT

# scratch_folder: WORK, a fresh folder, removed when the script ends.
WORK=
scratch_folder() { WORK=$(mktemp -d); }

# game_test_args GAME_DIR SHOTS: the two arguments of a test of the game (the
# folder with zintra and zintra.dat, the folder for screenshots), and the
# environment every such test plays in: no sound device, one code page.
game_test_args() {
  GAME_DIR=$(cd "$1" && pwd)
  SHOTS=$2
  mkdir -p "$SHOTS"
  export SDL_AUDIODRIVER=dummy ZINTRA_CODEPAGE=1252
}

# start_game [WHO]: the game (GAME_PROGRAM, or zintra from GAME_DIR) started
# in the current folder, its output added to $WORK/game.log, until its window
# (titled $ZINTRA_TITLE) shows, and then it is made active: GAME is the
# window, APP_PID the process. WHO names the run in a failure.
start_game() {
  "${GAME_PROGRAM:-$GAME_DIR/zintra}" >>"$WORK/game.log" 2>&1 &
  APP_PID=$!
  await_window 30 "$ZINTRA_TITLE" || fail "${1:+$1: }the game window did not appear"
  GAME=$WINDOW
  focus_game
}

# focus_game: the game window active; a test redefines it where a window
# manager wants more.
focus_game() { xdotool windowactivate --sync "$GAME" 2>/dev/null || true; }

# quit_game [WHO]: F10 in the game window; the program must end, with status 0.
quit_game() {
  focus_game
  xdotool key F10
  wait_for 30 sh -c "! kill -0 $APP_PID" || fail "${1:+$1: }F10 did not end the program"
  wait "$APP_PID" || fail "${1:+$1: }the program ended with an error"
  APP_PID=
}

# game_folder: a scratch folder with the game's data archive from GAME_DIR;
# the script goes on in it.
game_folder() {
  scratch_folder
  cp "$GAME_DIR/zintra.dat" "$WORK/"
  cd "$WORK"
}

# wait_for SECONDS COMMAND...: runs the command until it succeeds, for at most
# SECONDS (fractions allowed), on the microsecond clock.
wait_for() {
  local limit=$1; shift
  local end=$(( ${EPOCHREALTIME/./} + $(awk "BEGIN { print int($limit * 1000000) }") ))
  until "$@" >/dev/null 2>&1; do
    [ "${EPOCHREALTIME/./}" -lt "$end" ] || return 1
    sleep 0.05
  done
}

start_x() {
  start_server
  start_wm openbox || fail "$WM_FAILURE"
}

# A private Xvfb on the first free display (XVFB_SCREEN: its size, 1024x768
# unless set). The server picks the display itself (-displayfd) and tells it,
# so that two test runs starting at once never take the same one.
start_server() {
  local told
  told=$(mktemp)
  # -noreset: the server does not reset when its last client (the xdpyinfo
  # probe below) leaves, which would refuse the window manager for a moment.
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$told" >/dev/null 2>&1 &
  XVFB_PID=$!
  wait_for 20 grep -q . "$told" || { rm -f "$told"; fail "Xvfb did not start"; }
  export DISPLAY=:$(head -n 1 "$told")
  rm -f "$told"
  wait_for 20 xdpyinfo || fail "Xvfb did not start on $DISPLAY"
}

# start_wm NAME: one of the window managers of the desktops players use —
# openbox, mutter (GNOME, in X11 mode), kwin (KDE, with its Breeze
# decoration) or xfwm4 (Xfce, with its panel) — until it takes windows.
# Returns 1 with WM_FAILURE set when it is not installed or does not start.
start_wm() {
  local wm=$1 log="${SHOTS:-/tmp}/$1.log" n
  WM_EXTRA_PIDS=()
  case $wm in
    openbox) set -- openbox ;;
    mutter) set -- mutter --x11 --replace --sm-disable ;;
    kwin) set -- kwin_x11 --replace ;;
    xfwm4) set -- xfwm4 --replace --compositor=off ;;
  esac
  command -v "$1" >/dev/null || { WM_FAILURE="$1 is not installed"; return 1; }
  if [ "$wm" != openbox ]; then
    # The desktops' window managers talk to their session bus.
    command -v dbus-launch >/dev/null || { WM_FAILURE="dbus-launch is not installed"; return 1; }
    eval "$(dbus-launch --sh-syntax 2>/dev/null)" || { WM_FAILURE="no D-Bus session"; return 1; }
    WM_EXTRA_PIDS+=("$DBUS_SESSION_BUS_PID")
  fi
  # A window manager that ended leaves its name on the root window, pointing
  # at a window that is gone: the next one is waited for by its own.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
  QT_QPA_PLATFORM=xcb "$@" >"$log" 2>&1 &
  WM_PID=$!
  if ! wait_for 30 wm_named; then
    WM_FAILURE="$wm did not start: $(tail -n 3 "$log" 2>/dev/null)"
    return 1
  fi
  if [ "$wm" = xfwm4 ] && command -v xfce4-panel >/dev/null; then
    xfce4-panel --disable-wm-check >"${SHOTS:-/tmp}/xfce4-panel.log" 2>&1 &
    WM_EXTRA_PIDS+=($!)
  fi
  # A window manager names itself on the root window while it is still
  # starting, and a window mapped in that moment can stay unmanaged and
  # unmapped for good. A probe window shows when it takes windows; one lost
  # the same way is made again.
  local probe
  for n in 1 2 3 4 5 6 7 8 9 10; do
    xmessage -name "window manager probe" probe >/dev/null 2>&1 &
    probe=$!
    if wait_for 3 managed "window manager probe"; then
      kill "$probe"; wait "$probe" 2>/dev/null || true
      return 0
    fi
    kill "$probe"; wait "$probe" 2>/dev/null || true
  done
  WM_FAILURE="$wm does not take windows: $(tail -n 3 "$log" 2>/dev/null)"
  return 1
}

# Whether a window manager names itself on the root window, with a window
# that exists.
wm_named() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1
}

# Whether a visible window called NAME is managed: the window manager has
# given it a state (a window mapped while none runs has none).
managed() {
  local w
  w=$(window_named "$1")
  [ -n "$w" ] && xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'Normal'
}

# Ends the window manager (and what came with it), leaving the X server.
stop_wm() {
  kill ${WM_PID:-} ${WM_EXTRA_PIDS[@]:-} 2>/dev/null || true
  wait ${WM_PID:-} ${WM_EXTRA_PIDS[@]:-} 2>/dev/null || true
  WM_PID=; WM_EXTRA_PIDS=()
  return 0
}

stop_x() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  kill ${WM_PID:-} ${WM_EXTRA_PIDS[@]:-} ${XVFB_PID:-} 2>/dev/null
  wait 2>/dev/null
  XVFB_PID=
  return 0
}

# The first visible window whose title is exactly NAME.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
has_window() { [ -n "$(window_named "$1")" ]; }
# await_window SECONDS TITLE: waits for a visible window called TITLE; WINDOW
# is its id. Returns 1 when none shows in time.
await_window() {
  WINDOW=
  found_window() { WINDOW=$(window_named "$1"); [ -n "$WINDOW" ]; }
  wait_for "$1" found_window "$2"
}
is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# "WIDTH HEIGHT" of a window.
window_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}'; }
# "X Y" of a window's top-left corner.
window_position() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; }
