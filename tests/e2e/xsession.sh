# Shared by the end-to-end tests: a private X server with a window manager, and
# small waiting helpers that poll a condition with a time limit.

# Fails the test, with a screenshot of the screen as it was when SHOTS is set.
fail() {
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
  local n
  for n in $(seq 91 140); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || break
  done
  export DISPLAY=:$n
  # -noreset: the server does not reset when its last client (the xdpyinfo
  # probe below) leaves, which would refuse the window manager for a moment.
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  # Stopped also when starting fails, so that no server is left behind.
  trap stop_x EXIT
  wait_for 20 xdpyinfo || fail "Xvfb did not start on $DISPLAY"
  openbox >"${SHOTS:-/tmp}/openbox.log" 2>&1 &
  WM_PID=$!
  wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || fail "openbox did not start: $(tail -n 3 "${SHOTS:-/tmp}/openbox.log" 2>/dev/null)"
  # openbox names itself on the root window while it is still starting, and a
  # window mapped in that moment can stay unmanaged and unmapped for good. A
  # probe window shows when it takes windows; one lost the same way is made
  # again.
  local probe
  for n in 1 2 3 4 5 6 7 8 9 10; do
    xmessage -name "window manager probe" probe >/dev/null 2>&1 &
    probe=$!
    if wait_for 3 has_window "window manager probe"; then
      kill "$probe"; wait "$probe" 2>/dev/null || true
      return 0
    fi
    kill "$probe"; wait "$probe" 2>/dev/null || true
  done
  fail "openbox does not take windows: $(tail -n 3 "${SHOTS:-/tmp}/openbox.log" 2>/dev/null)"
}

stop_x() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  kill "$WM_PID" "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  return 0
}

# The first visible window whose title is exactly NAME.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# "X Y" of a window's top-left corner.
window_position() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; }
