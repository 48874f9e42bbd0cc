#!/usr/bin/env bash
# The game inside whole desktop shells, to be looked at: GNOME Shell (on X11,
# and on Wayland with a virtual monitor of its own), Plasma with KWin, and
# Xfce (xfwm4 with its panel), on a
# private Xvfb, with the built game installed into a scratch prefix (its
# desktop entry and icons where the shells look). Takes
# screenshots of what the shells show of the game — the top bar, Alt+Tab, the
# overview and its dash with the game pinned as a favourite, the task bar and
# its tooltip, with a dialog and a question open — and the same while the boss
# key disguises it. They land in build/e2e-screenshots/shell-*.png. A shell
# that is not installed is skipped with a message. Asserts nothing.
#
#   tools/shells.sh                 (every shell)
#   SHELLS="kde xfce" tools/shells.sh (some: gnome gnome-wayland kde xfce)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$PWD/build
SHOTS=$BUILD/e2e-screenshots
mkdir -p "$SHOTS"
. tests/e2e/xsession.sh
scratch_folder
at_exit stop_session
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

# A disguise icon of our own: a blue page.
convert -size 32x32 xc:'#2b579a' -fill white -draw "rectangle 8,6 24,26" -fill '#2b579a' \
  -draw "rectangle 11,10 21,11" -draw "rectangle 11,14 21,15" -draw "rectangle 11,18 21,19" "$WORK/page.ico"

SESSION_PID=
stop_session() {
  [ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true
  if [ -n "$SESSION_PID" ]; then
    kill -- -"$SESSION_PID" 2>/dev/null || true
    # (its programs still write into the scratch folder as they end)
    wait_for 10 sh -c "! pgrep -s $SESSION_PID" || true
    # Programs that left the session (a daemon that forked off) are named.
    local left
    left=$(pgrep -a -s "$SESSION_PID"; pgrep -af -- "$WORK/" | grep -v "^$$ " || true)
    [ -z "$left" ] || echo "still running after the session ended: $left"
  fi
  SESSION_PID=
  return 0
}

# start_session NAME DESKTOP COMMAND [READY]: the shell in a D-Bus session of
# its own, with the desktop's name (XDG_CURRENT_DESKTOP) as a real session of
# it has; its environment is kept in $WORK/NAME.env for the game. READY tells
# when it is up (by default: a window manager on the X server).
start_session() {
  local name=$1 desktop=$2 command=$3 ready=${4:-wm_named}
  export XDG_CURRENT_DESKTOP=$desktop XDG_SESSION_DESKTOP=${desktop,,} DESKTOP_SESSION=${desktop,,}
  export XDG_DATA_DIRS=$PREFIX/share:/usr/local/share:/usr/share
  export XDG_RUNTIME_DIR=$WORK/run-$name HOME=$WORK/home-$name PATH=$PREFIX/bin:$PATH LIBGL_ALWAYS_SOFTWARE=1
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
  # GNOME Shell asks the system bus for power and network and logind for the
  # seat; a bus of its own answers nothing, and where /run/systemd names seats
  # with no logind behind (a container) they are hidden from it.
  # (the window manager of a session before has left its name on the root window)
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
  local hide=
  [ -d /run/systemd/seats ] && [ ! -S /run/dbus/system_bus_socket ] && [ "$(id -u)" = 0 ] &&
    command -v unshare >/dev/null && hide="mount -t tmpfs none /run/systemd;"
  # (the stand-in system bus stays in the session's process group, which
  # stop_session ends as a whole: a forked one would outlive it)
  setsid ${hide:+unshare -m --propagation private} bash -c "$hide
    dbus-daemon --config-file=/usr/share/dbus-1/session.conf --address=unix:path=$WORK/system-bus-$name --nofork &
    until [ -S $WORK/system-bus-$name ]; do sleep 0.05; done
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WORK/system-bus-$name
    exec dbus-run-session -- bash -c 'env >$WORK/$name.env; $command'" >"$SHOTS/shell-$name.log" 2>&1 &
  SESSION_PID=$!
  wait_for 20 test -s "$WORK/$name.env" || return 1
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p' "$WORK/$name.env")
  wait_for 60 "$ready" || return 1
  sleep 15  # the shell's panels drawn
}

. "$BUILD/generated/facts.sh"
# The installed game, with no sound device (its output in $WORK/game.log);
# start_game and quit_game are the tests'.
GAME_PROGRAM=zintra-classic
export SDL_AUDIODRIVER=dummy
# The boss key with a title and an icon of a document (written into the
# settings the first quit made).
disguise_settings() {
  "$BUILD/game/zintra-sim" settings "$HOME/.local/share/zintra-classic/zintra.zin" \
    title "Quarterly report.doc" icon "$WORK/page.ico" boss on
}
# The game quit, disguised in its settings, started again and hidden by the
# boss key.
restart_disguised() {
  quit_game
  disguise_settings
  start_game; sleep 2
  xdotool windowactivate --sync "$GAME" key BackSpace; sleep 2
}
shot() { import -window root "$SHOTS/shell-$1.png"; }
wanted() { [[ " ${SHELLS:-gnome gnome-wayland kde xfce} " == *" $1 "* ]]; }

# The Xwayland of the Wayland session: its display and its key, from its
# command line.
xwayland_ready() {
  local args
  args=$(pgrep -s "$SESSION_PID" -a Xwayland) || return 1
  XWAYLAND_DISPLAY=$(awk '{print $3}' <<<"$args")
  XWAYLAND_AUTH=$(sed -n 's/.* -auth \([^ ]*\).*/\1/p' <<<"$args")
  [ -n "$XWAYLAND_AUTH" ] && DISPLAY=$XWAYLAND_DISPLAY XAUTHORITY=$XWAYLAND_AUTH xdpyinfo >/dev/null 2>&1
}
# On Wayland only the shell reads its screen, and only for callers it trusts,
# gnome-screenshot among them.
wayland_shot() { gnome-screenshot -f "$SHOTS/shell-$1.png"; }
# Keys typed through Xwayland reach X programs only, so the overview is opened
# and closed through the shell's own property.
overview() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<$1>" >/dev/null
  sleep 2.5
}
alt_tab() { xdotool keydown alt key Tab; sleep 1.5; shot "$1"; xdotool keyup alt; sleep 1; }

XVFB_SCREEN=1280x800 start_server
XVFB_DISPLAY=$DISPLAY

if ! wanted gnome; then :
elif command -v gnome-shell >/dev/null; then
  if start_session gnome GNOME "gnome-shell --x11 --replace --sm-disable"; then
    gsettings set org.gnome.shell favorite-apps "['$ZINTRA_APP_ID.desktop']"
    start_game; sleep 2
    xdotool key Escape; sleep 1  # out of the overview the shell starts in
    shot gnome-topbar
    alt_tab gnome-alt-tab
    xdotool key super; sleep 2.5; shot gnome-overview; xdotool key Escape; sleep 1
    # Boss options and its file dialog (Browse), opened from a dialog
    xdotool windowactivate --sync "$GAME" key F11
    await_window 10 "Boss options" || fail "F11 showed no Boss options"
    BOSS=$WINDOW
    read -r bx by < <(window_position "$BOSS")
    xdotool mousemove $((bx + 15)) $((by + 137)) click 1   # Enabled Boss (Browse is greyed without)
    sleep 1
    xdotool mousemove $((bx + 252)) $((by + 103)) click 1  # Browse
    sleep 5; shot gnome-boss-browse
    xdotool key Escape; sleep 1
    # Boss options takes no Escape: closed with its Ok button.
    xdotool mousemove $((bx + 238)) $((by + 137)) click 1
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Boss options\$'" || fail "Boss options stayed open"
    restart_disguised
    shot gnome-disguised
    xdotool key super; sleep 2.5; shot gnome-disguised-overview; xdotool key Escape; sleep 1
    alt_tab gnome-disguised-alt-tab
    quit_game
    echo "GNOME Shell: screenshots in $SHOTS/shell-gnome-*.png"
  else
    echo "GNOME Shell did not start: see $SHOTS/shell-gnome.log"
  fi
  stop_session
  sleep 2
else
  echo "GNOME Shell: skipped (apt install gnome-shell)"
fi

# GNOME on Wayland: the shell on a virtual monitor of its own, the game
# through its Xwayland (Alt+Tab cannot be typed from here).
if ! wanted gnome-wayland; then :
elif command -v gnome-shell >/dev/null && command -v gnome-screenshot >/dev/null; then
  if start_session gnome-wayland GNOME "gnome-shell --wayland --headless --virtual-monitor 1280x800" xwayland_ready; then
    export WAYLAND_DISPLAY=wayland-0 DISPLAY=$XWAYLAND_DISPLAY XAUTHORITY=$XWAYLAND_AUTH
    gsettings set org.gnome.shell favorite-apps "['$ZINTRA_APP_ID.desktop']"
    start_game; sleep 2
    overview false
    wayland_shot gnome-wayland-topbar
    overview true; wayland_shot gnome-wayland-overview; overview false
    restart_disguised
    wayland_shot gnome-wayland-disguised
    overview true; wayland_shot gnome-wayland-disguised-overview; overview false
    quit_game
    echo "GNOME Shell on Wayland: screenshots in $SHOTS/shell-gnome-wayland-*.png"
  else
    echo "GNOME Shell on Wayland did not start: see $SHOTS/shell-gnome-wayland.log"
  fi
  stop_session
  unset WAYLAND_DISPLAY XAUTHORITY
  export DISPLAY=$XVFB_DISPLAY
  sleep 2
else
  echo "GNOME Shell on Wayland: skipped (apt install gnome-shell gnome-screenshot)"
fi

if ! wanted kde; then :
elif command -v plasmashell >/dev/null && command -v kwin_x11 >/dev/null; then
  export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  if start_session kde KDE "kwin_x11 --replace & sleep 4; exec plasmashell"; then
    start_game; sleep 2
    task() { xdotool mousemove 640 400; sleep 0.5; xdotool mousemove "$TASK_X" 778; sleep 3; }
    # The game's task: the last icon of the task bar's launchers and tasks.
    TASK_X=${TASK_X:-233}
    task; shot kde-tooltip
    xdotool windowactivate --sync "$GAME" key F6
    await_window 10 "The table of records" || fail "F6 showed no table"
    TABLE=$WINDOW
    # (on a first start the table is made anew, which a box says first)
    if await_window 3 TOP10; then
      task; shot kde-box
      xdotool windowactivate --sync "$WINDOW" key Return; sleep 1
    fi
    read -r tx ty < <(window_position "$TABLE")
    xdotool mousemove $((tx + 3 + 171)) $((ty + 27 + 234)) click 1  # Clear
    sleep 2
    task; shot kde-question
    xdotool key Escape; sleep 1
    xdotool mousemove $((tx + 3 + 68)) $((ty + 27 + 234)) click 1  # Ok (the table takes no Escape)
    sleep 1
    restart_disguised
    task; shot kde-disguised-tooltip
    quit_game
    echo "Plasma: screenshots in $SHOTS/shell-kde-*.png"
  else
    echo "Plasma did not start: see $SHOTS/shell-kde.log"
  fi
  stop_session
else
  echo "Plasma: skipped (apt install plasma-desktop kwin-x11)"
fi

# Xfce: xfwm4 names windows in Alt+Tab by their class, the panel's task
# buttons by the window's title or, for a group, by the class.
if ! wanted xfce; then :
elif command -v xfwm4 >/dev/null && command -v xfce4-panel >/dev/null; then
  if start_session xfce XFCE "xfwm4 --replace --compositor=off & sleep 2; exec xfce4-panel --disable-wm-check"; then
    # A box before the game window: a sound driver that does not exist.
    SDL_AUDIODRIVER=none zintra-classic >>"$WORK/game.log" 2>&1 &
    APP_PID=$!
    await_window 30 ZINTRA || fail "the sound box did not appear"
    sleep 2
    shot xfce-startup-box
    alt_tab xfce-startup-box-alt-tab
    xdotool windowactivate --sync "$WINDOW" key Return
    wait_for 20 sh -c "xdotool search --onlyvisible --name '^$ZINTRA_TITLE\$' | grep -v '^$WINDOW\$'" ||
      fail "the game window did not appear after the box"
    GAME=$(xdotool search --onlyvisible --name "^$ZINTRA_TITLE\$" | grep -v "^$WINDOW\$" | head -n 1)
    sleep 2
    shot xfce-taskbar
    alt_tab xfce-alt-tab
    restart_disguised
    shot xfce-disguised
    alt_tab xfce-disguised-alt-tab
    xdotool windowactivate "$GAME"; sleep 2
    alt_tab xfce-undisguised-alt-tab
    quit_game
    echo "Xfce: screenshots in $SHOTS/shell-xfce-*.png"
  else
    echo "Xfce did not start: see $SHOTS/shell-xfce.log"
  fi
  stop_session
else
  echo "Xfce: skipped (apt install xfwm4 xfce4-panel)"
fi
