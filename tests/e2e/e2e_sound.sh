#!/usr/bin/env bash
# The game's sound on the real servers players have, each with a null sink:
# PulseAudio, and PipeWire with WirePlumber and pipewire-pulse (each skipped
# with a message where it is not installed or does not start). SDL's dummy
# driver grants one device and never blocks or goes away; a server does all
# of that. Under each, counting the game's streams on the server:
#   - the music plays: one stream;
#   - F9 turns it off: after two seconds of silence the device closes, none;
#   - F7 while closed opens another piece, then F9 on: one stream, not two;
#   - the server killed and started again while the music plays: the music
#     comes back by itself, one stream;
#   - F10 ends the game with exit code 0.
#
#   e2e_sound.sh <folder with zintra and zintra.dat> <folder for screenshots>
set -euo pipefail
GAME_DIR=$1
SHOTS=$2
mkdir -p "$SHOTS"
. "$(dirname "$0")/xsession.sh"
unset SDL_AUDIODRIVER
export ZINTRA_CODEPAGE=1252

WORK=$(mktemp -d)
SERVER_PIDS=()
stop_server() {
  [ ${#SERVER_PIDS[@]} -eq 0 ] || kill -9 "${SERVER_PIDS[@]}" 2>/dev/null || true
  wait "${SERVER_PIDS[@]}" 2>/dev/null || true
  SERVER_PIDS=()
}
trap 'stop_server; [ -z "${DBUS_SESSION_BUS_PID:-}" ] || kill "$DBUS_SESSION_BUS_PID" 2>/dev/null; stop_x; rm -rf "$WORK"' EXIT
start_x

new_runtime() {
  export XDG_RUNTIME_DIR=$WORK/runtime-$1 HOME=$WORK/home-$1
  rm -rf "$XDG_RUNTIME_DIR"; mkdir -m 700 "$XDG_RUNTIME_DIR"; mkdir -p "$HOME"
}

# start_pulseaudio / start_pipewire: the server in the runtime folder, with a
# null sink; 1 when it is not installed or does not start.
start_pulseaudio() {
  command -v pulseaudio >/dev/null && command -v pactl >/dev/null || { WHY="pulseaudio or pactl missing"; return 1; }
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=null" \
    --load="module-native-protocol-unix" >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS=($!)
  wait_for 20 pactl info || { WHY="PulseAudio did not start"; return 1; }
}
start_pipewire() {
  local p
  for p in pipewire wireplumber pipewire-pulse pw-cli wpctl pactl dbus-launch; do
    command -v $p >/dev/null || { WHY="$p missing"; return 1; }
  done
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || eval "$(dbus-launch --sh-syntax 2>/dev/null)" || { WHY="no D-Bus session"; return 1; }
  pipewire >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS=($!)
  wait_for 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { WHY="PipeWire did not start"; return 1; }
  wireplumber >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS+=($!)
  pipewire-pulse >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS+=($!)
  wait_for 20 pactl info || { WHY="pipewire-pulse did not start"; return 1; }
  pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=e2e media.class=Audio/Sink
    object.linger=true audio.position=[FL FR] }' >/dev/null
  wait_for 20 sh -c 'wpctl status | grep -q "\. e2e"' || { WHY="no null sink"; return 1; }
}

streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
streams_are() { [ "$(streams)" = "$1" ]; }

run_steps() {
  local server=$1
  rm -rf "$WORK/folder"; mkdir "$WORK/folder"; cd "$WORK/folder"
  cp "$GAME_DIR/zintra.dat" .
  "$GAME_DIR/zintra" >"$WORK/game.log" 2>&1 &
  APP_PID=$!
  wait_for 30 has_window "$ZINTRA_TITLE" || fail "$server: the game window did not appear"
  GAME=$(window_named "$ZINTRA_TITLE")
  wait_for 20 streams_are 1 || fail "$server: $(streams) streams with the music on, not 1"

  xdotool windowactivate --sync "$GAME" key F9
  wait_for 10 streams_are 0 || fail "$server: $(streams) streams two seconds after the music was turned off"

  cp mid1.mid "$WORK/tune.mid"
  xdotool windowactivate --sync "$GAME" key F7
  wait_for 10 has_window "Select file for play..." || fail "$server: F7 opened no file dialog"
  xdotool windowactivate --sync "$(window_named "Select file for play...")" type "$WORK/tune.mid"
  xdotool key Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Select file for play...\$'" || fail "$server: the file dialog stayed open"
  xdotool windowactivate --sync "$GAME" key F9
  wait_for 10 streams_are 1 || fail "$server: $(streams) streams after F7 while closed and F9, not 1"
  sleep 1
  streams_are 1 || fail "$server: $(streams) streams a second later, not 1"

  # the server goes away during the music and comes back
  stop_server
  rm -f "$XDG_RUNTIME_DIR/pipewire-0"*
  "start_$server" || fail "$server: did not start again: $WHY"
  wait_for 20 streams_are 1 || fail "$server: $(streams) streams after the server came back, not 1"

  xdotool windowactivate --sync "$GAME" key F10
  wait_for 30 sh -c "! kill -0 $APP_PID" || fail "$server: F10 did not end the game"
  wait "$APP_PID" || fail "$server: the game ended with an error"
  APP_PID=
  local unexpected
  unexpected=$(grep -v -e "the sound device was lost" -e "cannot be opened again" -e "XDG_RUNTIME_DIR" \
    -e "^ALSA lib" "$WORK/game.log" || true)
  [ -z "$unexpected" ] || fail "$server: the game said: $unexpected"
  cd "$WORK"
}

ran=0
for server in pulseaudio pipewire; do
  new_runtime "$server"
  WHY=
  if ! "start_$server"; then
    echo "SKIPPED $server: $WHY"
    stop_server
    continue
  fi
  run_steps "$server"
  echo "passed on $server"
  ran=$((ran + 1))
  stop_server
done
[ "$ran" -gt 0 ] || echo "SKIPPED: no sound server could be started"
echo "e2e sound: passed"
