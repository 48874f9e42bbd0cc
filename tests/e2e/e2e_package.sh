#!/usr/bin/env bash
# The Debian package as a player meets it: built by CPack from the install
# rules, its metadata validated (desktop entry, AppStream, lintian), its file
# list and dependencies checked, then unpacked into a scratch root whose
# launcher starts the game under Xvfb and, where Weston can run, under a
# headless Wayland compositor through XWayland.
#
#   e2e_package.sh <build folder> <folder for screenshots>
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SHOTS=$2
mkdir -p "$SHOTS"
. "$(dirname "$0")/xsession.sh"
APP_ID=$ZINTRA_APP_ID

scratch_folder
at_exit '[ -z "${WESTON_PID:-}" ] || kill "$WESTON_PID" 2>/dev/null'

# --- the package
(cd "$BUILD" && rm -f zintra-classic_*.deb && cpack -G DEB >"$WORK/cpack.log" 2>&1) \
  || { cat "$WORK/cpack.log"; fail "cpack could not build the package"; }
DEB=$(ls "$BUILD"/zintra-classic_"$ZINTRA_VERSION"_*.deb)
[ "$(dpkg-deb -f "$DEB" Package)" = zintra-classic ] || fail "package name"
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$DEB" Depends)
for d in timgm6mb-soundfont fonts-liberation libqt6widgets6 libsdl2 libfluidsynth; do
  case "$depends" in *"$d"*) ;; *) fail "Depends lacks $d: $depends" ;; esac
done

# --- its files
list=$(dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|')
expected="/usr/games/zintra-classic /usr/libexec/zintra-classic/zintra /usr/share/zintra-classic/zintra.dat
/usr/share/applications/$APP_ID.desktop /usr/share/metainfo/$APP_ID.metainfo.xml
/usr/share/man/man6/zintra-classic.6.gz /usr/share/doc/zintra-classic/copyright"
for size in 16 24 32 48 64 128 256; do
  expected="$expected /usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
done
for f in $expected; do
  grep -qx "$f" <<<"$list" || fail "the package lacks $f"
done

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
for size in 16 24 32 48 64 128 256; do
  [ "$(identify -format %w "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png")" = "$size" ] \
    || fail "the ${size}px icon is not ${size}px wide"
done

# --- its metadata
desktop-file-validate "$ROOT/usr/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
lintian --allow-root --fail-on error "$DEB" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log"; fail "lintian reports errors"; }
cat "$WORK/lintian.log"

# --- the installed launcher starts the game in the player's folder (X11)
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
start_x
"$ROOT/usr/games/zintra-classic" >"$WORK/game.log" 2>&1 &
APP_PID=$!
await_window 30 "$ZINTRA_TITLE" || { cat "$WORK/game.log"; fail "the installed game did not start"; }
GAME=$WINDOW
import -window root "$SHOTS/package-start.png"
xdotool windowactivate --sync "$GAME" key F10
wait_for 30 sh -c "! kill -0 $APP_PID" || fail "F10 did not end the installed game"
wait "$APP_PID" || fail "the installed game ended with an error"
APP_PID=
[ -s "$XDG_DATA_HOME/zintra-classic/zintra.zin" ] || fail "no zintra.zin in the player's folder"
[ -L "$XDG_DATA_HOME/zintra-classic/zintra.dat" ] || fail "no link to the installed archive in the player's folder"

# --- a player's folder the game cannot use: a box says which and why, exit code 1
bad_folder() {  # NAME EXPECTED-TEXT, with the environment already set
  local log="$WORK/bad-$1.log" pid box
  "$ROOT/usr/games/zintra-classic" >"$log" 2>&1 &
  pid=$!
  await_window 30 "ZINTRA" || { cat "$log"; fail "$1: no box"; }
  box=$WINDOW
  import -window root "$SHOTS/package-folder-$1.png"
  xdotool windowactivate --sync "$box" key Return
  wait_for 30 sh -c "! kill -0 $pid" || fail "$1: the box did not end the program"
  local code=0
  wait "$pid" || code=$?
  [ "$code" = 1 ] || fail "$1: exit code $code, not 1"
  grep -q "$2" "$log" || { cat "$log"; fail "$1: standard error does not say \"$2\""; }
}
(unset HOME XDG_DATA_HOME; bad_folder no-home "neither XDG_DATA_HOME nor HOME is set")
: >"$WORK/a-file"
(XDG_DATA_HOME="$WORK/a-file"; export XDG_DATA_HOME; bad_folder a-file "$WORK/a-file/zintra-classic: Not a directory")
ln -s "$WORK/nowhere" "$WORK/dangling"
(XDG_DATA_HOME="$WORK/dangling"; export XDG_DATA_HOME; bad_folder dangling "$WORK/dangling/zintra-classic: No such file or directory")
stop_x

# --- a Wayland session: the launcher's game maps on XWayland, F10 ends it
if ! command -v weston >/dev/null || ! command -v Xwayland >/dev/null; then
  echo "e2e package: Wayland part skipped: weston or Xwayland is not installed"
  echo "e2e package: passed"
  exit 0
fi
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --xwayland --socket=zintra-wayland --idle-time=0 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
if ! wait_for 20 grep -q "xserver listening on display" "$WORK/weston.log"; then
  echo "e2e package: Wayland part skipped: Weston did not start: $(tail -n 3 "$WORK/weston.log")"
  echo "e2e package: passed"
  exit 0
fi
export WAYLAND_DISPLAY=zintra-wayland
DISPLAY=$(grep -o "xserver listening on display :[0-9]*" "$WORK/weston.log" | awk '{print $NF}')
export DISPLAY
unset QT_QPA_PLATFORM
"$ROOT/usr/games/zintra-classic" >"$WORK/game-wayland.log" 2>&1 &
APP_PID=$!
await_window 60 "$ZINTRA_TITLE" || { cat "$WORK/game-wayland.log"; fail "the game did not map on XWayland"; }
GAME=$WINDOW
# Weston's X window manager cannot activate a window, so F10 is sent to the
# game window directly; Qt hands such a key to the window that has its focus,
# which for a moment after the game window maps can still be the start-up
# picture. The key is sent again until the game ends.
ended=""
for _ in 1 2 3 4 5 6; do
  xdotool windowactivate --sync "$GAME" key F10 2>/dev/null || xdotool key --window "$GAME" F10
  if wait_for 5 sh -c "! kill -0 $APP_PID"; then ended=1; break; fi
done
[ -n "$ended" ] || { cat "$WORK/game-wayland.log"; fail "F10 did not end the game under Wayland"; }
wait "$APP_PID" || fail "the game under Wayland ended with an error"
APP_PID=
echo "e2e package: passed"
