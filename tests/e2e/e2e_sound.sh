#!/usr/bin/env bash
# The game's sound on the real servers players have, each with a null sink:
# PulseAudio, and PipeWire with WirePlumber and pipewire-pulse (each skipped
# with a message where it is not installed or does not start). SDL's dummy
# driver grants one device and never blocks or goes away; a server does all
# of that. Under each, counting the game's streams on the server:
#   - the music plays: one stream;
#   - F9 turns it off: after two seconds of silence the device closes, none;
#   - F7 on a file of a gigabyte: a box refuses it, the game's memory
#     unchanged;
#   - F7 while closed opens another piece, then F9 on: one stream, not two;
#   - the server killed and started again while the music plays: the music
#     comes back by itself, one stream;
#   - a game played during the music, its effects sounding: still one stream;
#   - the server stopped for 6 s (SIGSTOP, a hung server) during the music:
#     keys answered during the stop, the music back after it;
#   - F10 ends the game with exit code 0, and it said nothing unexpected;
#   - SIGTERM while the server is stopped ends the game, settings written.
# And PipeWire without its session manager (WirePlumber), which takes a
# stream but never answers its open: at start-up the window appears, the
# player is told after a few seconds, and F10 ends the game; during play
# (PipeWire restarted alone under the music) the game keeps answering keys,
# and the music comes back by itself once WirePlumber starts.
#
#   e2e_sound.sh <folder with zintra and zintra.dat> <folder for screenshots>
set -euo pipefail
. "$(dirname "$0")/xsession.sh"
. "$(dirname "$0")/soundservers.sh"
game_test_args "$@"
unset SDL_AUDIODRIVER

scratch_folder
start_x
# A failure must stop the servers too, or the final wait for the X server's
# children waits for them.
# One session bus for every program here: a program that finds none starts
# one of its own, which would outlive the test.
command -v dbus-launch >/dev/null && eval "$(dbus-launch --sh-syntax 2>/dev/null)"
at_exit '[ -z "${APP_PID:-}" ] || kill -9 "$APP_PID" 2>/dev/null; stop_server KILL
  [ -z "${DBUS_SESSION_BUS_PID:-}" ] || kill "$DBUS_SESSION_BUS_PID" 2>/dev/null'

streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$APP_PID/status"; }
# The error box over the game: a window titled as the game that is not the game's.
error_box_shown() { xdotool search --onlyvisible --name "^$ZINTRA_TITLE\$" 2>/dev/null | grep -vx "$GAME" | head -n 1 | grep .; }
# choose_music SERVER FILE: F7, the file's name typed into the file dialog.
choose_music() {
  xdotool windowactivate --sync "$GAME" key F7
  wait_for 10 has_window "Select file for play..." || fail "$1: F7 opened no file dialog"
  xdotool windowactivate --sync "$(window_named "Select file for play...")" type "$2"
  xdotool key Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Select file for play...\$'" || fail "$1: the file dialog stayed open"
}
streams_are() { [ "$(streams)" = "$1" ]; }

run_steps() {
  local server=$1
  start_fresh_game "$server"
  wait_for 20 streams_are 1 || fail "$server: $(streams) streams with the music on, not 1"

  xdotool windowactivate --sync "$GAME" key F9
  wait_for 10 streams_are 0 || fail "$server: $(streams) streams two seconds after the music was turned off"

  # F7 on a file of a gigabyte: refused unread, the game's memory unchanged
  truncate -s 1G "$WORK/big.mid"
  local rss_before rss_after started
  rss_before=$(rss_kb)
  choose_music "$server" "$WORK/big.mid"
  started=${EPOCHREALTIME/./}
  wait_for 10 error_box_shown || fail "$server: no box refused the file of a gigabyte"
  echo "$server: the box refused the file of a gigabyte after $(( (${EPOCHREALTIME/./} - started) / 1000 )) ms"
  rss_after=$(rss_kb)
  [ $((rss_after - rss_before)) -lt 51200 ] || fail "$server: the game grew from $rss_before kB to $rss_after kB over the file of a gigabyte"
  xdotool windowactivate --sync "$(error_box_shown)" key Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '^$ZINTRA_TITLE\$' | grep -vqx $GAME" || fail "$server: the box stayed"
  rm -f "$WORK/big.mid"

  cp mid1.mid "$WORK/tune.mid"
  choose_music "$server" "$WORK/tune.mid"
  xdotool windowactivate --sync "$GAME" key F9
  wait_for 10 streams_are 1 || fail "$server: $(streams) streams after F7 while closed and F9, not 1"
  sleep 1
  streams_are 1 || fail "$server: $(streams) streams a second later, not 1"

  # the server goes away during the music and comes back
  stop_server KILL
  rm -f "$XDG_RUNTIME_DIR/pipewire-0"*
  "start_$server" || fail "$server: did not start again: $WHY"
  wait_for 20 streams_are 1 || fail "$server: $(streams) streams after the server came back, not 1"

  # a game: figures dropped, each landing with an effect over the music
  xdotool windowactivate --sync "$GAME" key Return
  wait_for 10 has_window "New game" || fail "$server: the New game dialog did not open"
  xdotool windowactivate --sync "$(window_named "New game")" key Return
  local i
  for i in 1 2 3 4 5 6; do
    xdotool windowactivate --sync "$GAME" key space
    sleep 0.4
    streams_are 1 || fail "$server: $(streams) streams with effects during the music, not 1"
  done

  # The server stopped for 6 s during the music (SIGSTOP: a hung server): the
  # game answers keys all the while, and the music comes back after it.
  kill -STOP "${SERVER_PIDS[@]}"
  local stopped=${EPOCHREALTIME/./}
  sleep 2.5  # past the two seconds in which the game notices
  answers_keys "$server stopped"
  local left=$((6000000 - (${EPOCHREALTIME/./} - stopped)))
  [ "$left" -le 0 ] || sleep "$(awk "BEGIN { print $left / 1000000 }")"
  kill -CONT "${SERVER_PIDS[@]}"
  wait_for 30 streams_are 1 || fail "$server: $(streams) streams after the server went on, not 1"
  end_game "$server"

  # SIGTERM while the server is stopped: the game ends as on F10, its
  # settings written.
  start_fresh_game "$server terminated"
  wait_for 20 streams_are 1 || fail "$server terminated: $(streams) streams with the music on, not 1"
  kill -STOP "${SERVER_PIDS[@]}"
  sleep 3
  kill -TERM "$APP_PID"
  local ended=0
  wait_for 10 sh -c "! kill -0 $APP_PID" && ended=1
  kill -CONT "${SERVER_PIDS[@]}"
  [ "$ended" = 1 ] || fail "$server terminated: SIGTERM did not end the game while the server was stopped"
  wait "$APP_PID" || fail "$server terminated: the game ended with an error after SIGTERM"
  APP_PID=
  [ "$(stat -c %s zintra.zin 2>/dev/null)" = 532 ] || fail "$server terminated: the settings were not written"
  cd "$WORK"
}

# F10 ends the game (a running game is left without a question), with exit
# code 0 and nothing on standard error but what the sound server's going
# away explains.
end_game() {
  quit_game "$1"
  local unexpected
  unexpected=$(grep -v -e "the sound device was lost" -e "cannot be opened again" -e "XDG_RUNTIME_DIR" \
    -e "^ALSA lib" -e "too large to play" -e "${EXPECTED_SAYING:-^\$}" "$WORK/game.log" || true)
  [ -z "$unexpected" ] || fail "$1: the game said: $unexpected"
  cd "$WORK"
}

# start_fresh_game WHO: the game in a new folder, with a new log.
start_fresh_game() {
  rm -rf "$WORK/folder"; mkdir "$WORK/folder"; cd "$WORK/folder"
  cp "$GAME_DIR/zintra.dat" .
  : >"$WORK/game.log"
  start_game "$1"
}

# Whether the game answers keys: F6 shows the table (the first time with a
# box that the table's file was made), Return closes them.
answers_keys() {
  xdotool windowactivate --sync "$GAME" key F6
  wait_for 10 has_window "The table of records" || fail "$1: the game did not answer F6"
  sleep 0.5
  if has_window TOP10; then
    xdotool windowactivate --sync "$(window_named TOP10)" key Return
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '^TOP10\$'" || fail "$1: the table's box stayed open"
  fi
  xdotool windowactivate --sync "$(window_named "The table of records")" key Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '^The table of records\$'" || fail "$1: the table stayed open"
}

run_without_session_manager() {
  # at start-up: the window, the box after the deadline, F10
  new_runtime pipewire-alone
  start_pipewire_alone || { echo "SKIPPED PipeWire without WirePlumber: $WHY"; stop_server KILL; return 0; }
  start_fresh_game "pipewire alone"
  # The box comes 4 s after the open began, which on a busy machine may be
  # before a key could be typed: the keys are tried once it is answered,
  # while the open still hangs.
  wait_for 30 has_window "ZINTRA" || fail "pipewire alone: no box told that the sound server does not answer"
  xdotool windowactivate --sync "$(window_named "ZINTRA")" key Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '^ZINTRA\$'" || fail "pipewire alone: the box stayed open"
  answers_keys "pipewire alone"
  grep -q "no sound: the sound server did not answer" "$WORK/game.log" || fail "pipewire alone: standard error did not say why"
  EXPECTED_SAYING="no sound: the sound server did not answer" end_game "pipewire alone"
  stop_server KILL

  # during play: PipeWire restarted alone under the music; keys still work;
  # WirePlumber's start brings the music back
  new_runtime pipewire-restarted
  start_pipewire || fail "pipewire: did not start: $WHY"
  start_fresh_game "pipewire restarted alone"
  wait_for 20 streams_are 1 || fail "pipewire restarted alone: $(streams) streams with the music on, not 1"
  stop_server KILL
  rm -f "$XDG_RUNTIME_DIR/pipewire-0"*
  start_pipewire_alone || fail "pipewire restarted alone: did not start again: $WHY"
  sleep 3  # the device is found lost, and its open again hangs
  xdotool windowactivate --sync "$GAME" key F9
  sleep 2.5
  xdotool windowactivate --sync "$GAME" key F9
  answers_keys "pipewire restarted alone"
  start_session_manager || fail "pipewire restarted alone: $WHY"
  wait_for 20 streams_are 1 || fail "pipewire restarted alone: $(streams) streams once WirePlumber started, not 1"
  end_game "pipewire restarted alone"
  stop_server KILL
  echo "passed on PipeWire without WirePlumber"
}

ran=0
for server in pulseaudio pipewire; do
  new_runtime "$server"
  WHY=
  if ! "start_$server"; then
    echo "SKIPPED $server: $WHY"
    stop_server KILL
    continue
  fi
  run_steps "$server"
  echo "passed on $server"
  ran=$((ran + 1))
  stop_server KILL
done
if command -v pipewire >/dev/null && command -v wireplumber >/dev/null && command -v pactl >/dev/null; then
  run_without_session_manager
else
  echo "SKIPPED PipeWire without WirePlumber: PipeWire, WirePlumber or pactl missing"
fi
[ "$ran" -gt 0 ] || echo "SKIPPED: no sound server could be started"
echo "e2e sound: passed"
