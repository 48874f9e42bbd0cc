# The sound servers players have, each started privately with a null sink
# named $SINK (so that sound really plays, to no card): PulseAudio, and
# PipeWire with WirePlumber and pipewire-pulse, or PipeWire without its
# session manager. Shared by the end-to-end sound test and the benchmarks;
# sourced after xsession.sh, with WORK set. Every start returns 1 with WHY
# set when the server is not installed or does not start. SERVER_PIDS are
# the server's processes (to stop, freeze or measure them); a D-Bus session
# started for PipeWire is kept apart and ends with them.

SINK=${SINK:-e2e}
SERVER_PIDS=()
SERVER_BUS_PID=

# stop_server [SIGNAL]: the server's processes ended (SIGTERM unless told),
# and waited for.
stop_server() {
  local signal=${1:-TERM}
  # With none, "wait" without a pid would wait for the X server too.
  if [ ${#SERVER_PIDS[@]} -gt 0 ]; then
    kill -"$signal" "${SERVER_PIDS[@]}" 2>/dev/null || true
    wait "${SERVER_PIDS[@]}" 2>/dev/null || true
  fi
  SERVER_PIDS=()
  if [ -n "$SERVER_BUS_PID" ]; then
    kill "$SERVER_BUS_PID" 2>/dev/null || true
    unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID
    SERVER_BUS_PID=
  fi
  return 0
}

# new_runtime NAME: a fresh runtime folder and home for the next server.
new_runtime() {
  export XDG_RUNTIME_DIR=$WORK/runtime-$1 HOME=$WORK/home-$1
  rm -rf "$XDG_RUNTIME_DIR"; mkdir -m 700 "$XDG_RUNTIME_DIR"; mkdir -p "$HOME"
}

# The programs that are to talk to the server find it by its socket; SDL
# chooses its own driver.
server_found_at_socket() {
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  unset SDL_AUDIODRIVER
}

start_pulseaudio() {
  local p
  for p in pulseaudio pactl; do
    command -v $p >/dev/null || { WHY="$p missing (apt install pulseaudio pulseaudio-utils)"; return 1; }
  done
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=file:"$WORK/server.log" \
    -L "module-null-sink sink_name=$SINK" -L "module-native-protocol-unix" -L "module-always-sink" \
    >/dev/null 2>&1 &
  SERVER_PIDS=($!)
  server_found_at_socket
  wait_for 20 pactl info || { WHY="PulseAudio did not start"; return 1; }
}

# wireplumber talks to its session bus; one is started when none is there.
session_bus() {
  [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 0
  command -v dbus-launch >/dev/null || { WHY="dbus-launch missing (apt install dbus-x11)"; return 1; }
  eval "$(dbus-launch --sh-syntax 2>/dev/null)" || { WHY="no D-Bus session"; return 1; }
  SERVER_BUS_PID=$DBUS_SESSION_BUS_PID
}

# PipeWire with pipewire-pulse; no session manager links streams yet.
start_pipewire_alone() {
  local p
  for p in pipewire pipewire-pulse pw-cli wpctl pactl; do
    command -v $p >/dev/null || { WHY="$p missing (apt install pipewire wireplumber pipewire-pulse)"; return 1; }
  done
  session_bus || return 1
  pipewire >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS=($!)
  wait_for 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { WHY="PipeWire did not start"; return 1; }
  pipewire-pulse >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS+=($!)
  server_found_at_socket
  wait_for 20 pactl info || { WHY="pipewire-pulse did not start"; return 1; }
}

# WirePlumber beside a running PipeWire, and the null sink.
start_session_manager() {
  command -v wireplumber >/dev/null || { WHY="wireplumber missing (apt install wireplumber)"; return 1; }
  wireplumber >>"$WORK/server.log" 2>&1 &
  SERVER_PIDS+=($!)
  pw-cli create-node adapter "{ factory.name=support.null-audio-sink node.name=$SINK media.class=Audio/Sink
    object.linger=true audio.position=[FL FR] }" >/dev/null
  wait_for 20 sh -c "wpctl status | grep -q '\\. $SINK'" || { WHY="no null sink once WirePlumber started"; return 1; }
}

start_pipewire() {
  start_pipewire_alone && start_session_manager
}
