#!/usr/bin/env bash
# Start-up (to the first frame, and to the main window's first frame, with the
# UI thread's CPU until then), memory (with the music playing, and with the
# music off at start), CPU and quit of the game beside a bare Qt window of the
# same size (bench/bare_window.cpp), measured in one run under a private Xvfb
# and openbox, on each sound server the desktops use, each with a null sink
# (so the music really plays): PipeWire (with wireplumber and pipewire-pulse,
# the game on SDL's own PipeWire backend, as it chooses there) and PulseAudio.
# The CPU at rest is measured with the music on and with it off (F9), the
# game's and the server's, and the game's own wake-ups (its threads' context
# switches); and with the music off and a virtual controller
# connected; whether the music reaches the sink (its loudness
# there, with the music on and off); the server's spread over the runs and its
# wake-ups a second, beside a plain stream of the same latency (its cost to
# the server and its own wake-ups). Then how soon
# an effect starts
# (bench_wake), with the device open and after silence has closed it. A
# server that is not installed is skipped with a message. Prints medians of
# RUNS warm runs (default 7) and the ratios game/reference. BENCH_GAME names
# another build's game (one that stamps its frames), to compare before and
# after a change.
# A benchmark: it prints figures and asserts nothing.
#
#   bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
[ -n "${BENCH_NO_BUILD:-}" ] || scripts/build.sh >/dev/null
BUILD=$PWD/build
# The game measured; another build's (BENCH_GAME=/path/to/zintra) for a
# before-and-after, its zintra.dat beside it.
GAME=${BENCH_GAME:-$BUILD/game/zintra}
# The game's window title, as the build made it (project version).
. "$BUILD/generated/facts.sh"
TITLE=$ZINTRA_TITLE
. tests/e2e/xsession.sh
scratch_folder
SHOTS=$WORK
start_x
SINK=bench
. tests/e2e/soundservers.sh
at_exit stop_server

cp "$(dirname "$GAME")/zintra.dat" "$WORK/"
cd "$WORK"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The sound server's processes together (PipeWire's are pipewire, wireplumber
# and pipewire-pulse).
server_ticks() {
  local sum=0 p
  for p in "${SERVER_PIDS[@]}"; do
    sum=$(( sum + $(cpu_ticks "$p") ))
  done
  echo $sum
}
# Context switches of the sound server's processes, every thread counted: each
# is a wake-up of the server.
# switches PID...: context switches of the processes, every thread counted:
# each is a wake-up.
switches() {
  local sum=0 p f
  for p in "$@"; do
    for f in /proc/"$p"/task/*/status; do
      sum=$(( sum + $(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }' "$f" 2>/dev/null || echo 0) ))
    done
  done
  echo $sum
}
server_switches() { switches "${SERVER_PIDS[@]}"; }
median() { sort -n | awk '{a[NR]=$1} END{print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# measure PROGRAM TITLE [KEY]: one run, KEY pressed once the window is up
# (F9: music off); with BENCH_PAD=1 a virtual controller is connected then
# (through ZINTRA_PAD_FIFO). The start is timed to the frames painted, which
# both programs stamp on standard error (core/system/FirstFrameStamp.h): the
# game its splash and then its game window, the reference its one window. The
# stamps are waited for with the shell's own builtins, so that the waiting
# costs the start nothing. Prints "painted_ms rss_kib cpu_pct server_pct
# quit_ms server_wakeups_per_s wakeups_per_s ui_cpu_ms first_frame_ms":
# painted_ms and ui_cpu_ms are the main window's first frame and the UI
# thread's CPU time until then, first_frame_ms the program's first frame of
# any window.
measure() {
  local program=$1 title=$2 key=${3:-} t0 pid win before after pbefore pafter lines line first="" stamp="" end
  rm -f pad; mkfifo pad; : >stamp.log
  # The controller's script pipe only for the run that uses it: the game
  # reads it on a thread of its own, which a player's game does not have.
  local padpipe=()
  [ -z "${BENCH_PAD:-}" ] || padpipe=("ZINTRA_PAD_FIFO=$PWD/pad")
  t0=${EPOCHREALTIME/./}
  env ZINTRA_FIRST_FRAME_STAMP=1 "${padpipe[@]}" "$program" >/dev/null 2>stamp.log &
  pid=$!
  end=$(( t0 + 30000000 ))
  while :; do
    mapfile -t lines <stamp.log
    for line in "${lines[@]}"; do
      case $line in
        "frame splash "*) first=${line#frame splash } ;;
        "frame game "* | "frame window "*) stamp=${line#frame * } ;;
      esac
    done
    [ -z "$stamp" ] || break
    [ "${EPOCHREALTIME/./}" -lt "$end" ] || { echo "no first frame: $title" >&2; kill $pid; return 1; }
    sleep 0.005
  done
  first=${first:-$stamp}
  await_window 30 "$title" || { echo "no window: $title" >&2; kill $pid; return 1; }
  win=$WINDOW
  # (A build that does not read the pipe would hold the write up for good.)
  [ -z "${BENCH_PAD:-}" ] || timeout 5 sh -c 'echo "pad connect 0" >pad' || echo "no controller connected" >&2
  if [ -n "$key" ]; then
    xdotool windowactivate --sync "$win" key "$key" >/dev/null 2>&1 || true
  fi
  sleep 3
  local rss
  rss=$(awk '/VmRSS/{print $2}' "/proc/$pid/status")
  local sbefore safter wbefore wafter
  before=$(cpu_ticks $pid); pbefore=$(server_ticks); sbefore=$(server_switches); wbefore=$(switches $pid)
  sleep 10
  after=$(cpu_ticks $pid); pafter=$(server_ticks); safter=$(server_switches); wafter=$(switches $pid)
  local q0 q1
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  q0=${EPOCHREALTIME/./}
  xdotool key F10
  end=$(( ${EPOCHREALTIME/./} + 10000000 ))
  while kill -0 "$pid" 2>/dev/null && [ "${EPOCHREALTIME/./}" -lt "$end" ]; do sleep 0.005; done
  q1=${EPOCHREALTIME/./}
  wait $pid 2>/dev/null || true
  echo "$(( (${stamp% *} - t0) / 1000 )) $rss $(awk "BEGIN{print ($after-$before)*100/$ticks/10}") \
$(awk "BEGIN{print ($pafter-$pbefore)*100/$ticks/10}") $(( (q1 - q0) / 1000 )) $(( (safter - sbefore) / 10 )) \
$(( (wafter - wbefore) / 10 )) $(( ${stamp#* } / 1000 )) $(( (${first% *} - t0) / 1000 ))"
}

# measure_plain_stream: a plain stream of silence with the game's latency (its
# 2048-frame buffer, 43 ms) from pacat, for 10 s; prints "server_pct
# server_wakeups_per_s client_wakeups_per_s", the cost of any stream of that
# latency, to the server and to the program that plays it.
measure_plain_stream() {
  local pid pbefore pafter sbefore safter cbefore cafter
  pacat --latency-msec=43 --raw /dev/zero >/dev/null 2>&1 &
  pid=$!
  sleep 3
  pbefore=$(server_ticks); sbefore=$(server_switches); cbefore=$(switches $pid)
  sleep 10
  pafter=$(server_ticks); safter=$(server_switches); cafter=$(switches $pid)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$(awk "BEGIN{print ($pafter-$pbefore)*100/$ticks/10}") $(( (safter - sbefore) / 10 )) $(( (cafter - cbefore) / 10 ))"
}

# measure_level10: the game playing at level 10 (a saved game resumed through
# F3), music on; prints "cpu_pct server_pct"
measure_level10() {
  local pid win before after pbefore pafter
  cp level10.sav zintra1.sav
  "$GAME" >/dev/null 2>&1 &
  pid=$!
  await_window 30 "$TITLE" || { kill $pid; return 1; }
  win=$WINDOW
  xdotool windowactivate --sync "$win" key F3 >/dev/null 2>&1 || true
  wait_for 10 has_window "Load game" || { kill $pid; return 1; }
  xdotool key Tab Return   # from Cancel to the first slot, and load it
  sleep 2
  before=$(cpu_ticks $pid); pbefore=$(server_ticks)
  sleep 10
  after=$(cpu_ticks $pid); pafter=$(server_ticks)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$(awk "BEGIN{print ($after-$before)*100/$ticks/10}") $(awk "BEGIN{print ($pafter-$pbefore)*100/$ticks/10}")"
}
# sink_level: the loudness of what reaches the null sink over 3 s, in dBFS
# (recorded from its monitor; "silent" when nothing does).
sink_level() {
  timeout 3 parec -d bench.monitor --raw --format=s16le --channels=2 --rate=48000 >level.raw 2>/dev/null || true
  python3 - level.raw <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
n = len(data) // 2
s = struct.unpack("<%dh" % n, data[: 2 * n]) if n else ()
rms = math.sqrt(sum(v * v for v in s) / n) / 32768 if n else 0
print("%.1f" % (20 * math.log10(rms)) if rms > 0 else "silent")
PY
}

# measure_level: the game's music at the sink, then after F9 (music off);
# prints "on_dbfs off_dbfs"
measure_level() {
  local pid win on off
  "$GAME" >/dev/null 2>&1 &
  pid=$!
  await_window 30 "$TITLE" || { kill $pid; return 1; }
  win=$WINDOW
  sleep 3  # the synthesizer loaded
  on=$(sink_level)
  xdotool windowactivate --sync "$win" key F9 >/dev/null 2>&1 || true
  sleep 1
  off=$(sink_level)
  kill $pid; wait $pid 2>/dev/null || true
  rm -f zintra.zin
  echo "$on $off"
}

# A level-10 game saved by the headless driver, kept to be copied into slot 1.
printf 'level 10\nnew 0 0\nsave 1 Bench\n' | "$BUILD/game/zintra-sim" >/dev/null
mv zintra1.sav level10.sav
rm -f zintra.zin

: >results.txt
column_median() { awk -v c="$1" '{print $c}' "$2" | median; }
# spread NAME COLUMN UNIT: the lowest, median and highest of the runs, the
# game's (game.txt, or the file GAME_RUNS names) beside the bare window's.
spread() {
  local name=$1 c=$2 unit=$3 g b
  local runs=${GAME_RUNS:-game.txt}
  g="$(awk -v c="$c" '{print $c}' "$runs" | sort -n | head -n 1)/$(column_median "$c" "$runs")/$(awk -v c="$c" '{print $c}' "$runs" | sort -n | tail -n 1)"
  b="$(awk -v c="$c" '{print $c}' bare.txt | sort -n | head -n 1)/$(column_median "$c" bare.txt)/$(awk -v c="$c" '{print $c}' bare.txt | sort -n | tail -n 1)"
  printf '%-38s %10s %s %10s %s\n' "$name" "$g" "$unit" "$b" "$unit"
}
row() {
  local name=$1 c=$2 unit=$3 g b
  g=$(column_median "$c" "${GAME_RUNS:-game.txt}"); b=$(column_median "$c" bare.txt)
  printf '%-38s %10s %s %10s %s %8s\n' "$name" "$g" "$unit" "$b" "$unit" \
    "$(awk "BEGIN{ if ($b > 0) printf \"%.2fx\", $g/$b; else print \"-\" }")"
}

# bench SERVER: every figure on one sound server, appended to results.txt.
bench() {
  local server=$1
  new_runtime "$server"
  if ! "start_$server"; then
    echo "$server: skipped ($WHY)"
    stop_server
    return 0
  fi
  : >game.txt; : >bare.txt; : >quiet.txt; : >offstart.txt; : >pad.txt; : >level10.txt; : >plain.txt
  measure "$GAME" "$TITLE" >/dev/null  # warm-up
  local level
  level=$(measure_level)
  for _ in $(seq 1 "$RUNS"); do
    measure "$GAME" "$TITLE" >>game.txt
    measure "$GAME" "$TITLE" F9 >>quiet.txt
    # F9 was saved: this game starts with the music off; the next ones with it
    # on again.
    measure "$GAME" "$TITLE" >>offstart.txt
    rm -f zintra.zin
    BENCH_PAD=1 measure "$GAME" "$TITLE" F9 >>pad.txt
    rm -f zintra.zin
    measure "$BUILD/bench/bench_bare_window" "Bare Qt window" >>bare.txt
    measure_level10 >>level10.txt
    measure_plain_stream >>plain.txt
  done
  {
    echo
    echo "== $server (median of $RUNS runs)"
    printf '%-38s %12s %12s %8s\n' "" "game" "bare Qt" "ratio"
    row "start -> first frame (the splash)" 9 ms
    spread "  lowest/median/highest" 9 ms
    row "start -> main window's first frame" 1 ms
    spread "  lowest/median/highest" 1 ms
    row "  the UI thread's CPU until then" 8 ms
    spread "  lowest/median/highest" 8 ms
    row "memory (RSS), music playing" 2 KiB
    spread "  lowest/median/highest" 2 KiB
    GAME_RUNS=offstart.txt row "memory (RSS), music off at start" 2 KiB
    GAME_RUNS=offstart.txt spread "  lowest/median/highest" 2 KiB
    GAME_RUNS=offstart.txt row "main window's frame, music off at start" 1 ms
    row "wake-ups at rest, music playing" 7 /s
    spread "  lowest/median/highest" 7 /s
    row "CPU at rest, music playing" 3 %
    row "  + the sound server" 4 %
    # A run costing the server many times the median stands out here.
    printf '%-38s %10s %s\n' "  the server, lowest/median/highest" \
      "$(awk '{print $4}' game.txt | sort -n | head -n 1)/$(column_median 4 game.txt)/$(awk '{print $4}' game.txt | sort -n | tail -n 1)" %
    printf '%-38s %10s %s\n' "  the server's wake-ups" "$(column_median 6 game.txt)" /s
    printf '%-38s %10s %s\n' "  a plain 43 ms stream (pacat): server" "$(column_median 1 plain.txt)" %
    printf '%-38s %10s %s\n' "    its wake-ups" "$(column_median 2 plain.txt)" /s
    printf '%-38s %10s %s\n' "    pacat's own wake-ups" "$(column_median 3 plain.txt)" /s
    printf '%-38s %10s %s %10s %s\n' "CPU at rest, music off (F9)" "$(column_median 3 quiet.txt)" % \
      "$(column_median 3 bare.txt)" %
    printf '%-38s %10s %s %10s %s\n' "  + the sound server" "$(column_median 4 quiet.txt)" % \
      "$(column_median 4 bare.txt)" %
    printf '%-38s %10s %s\n' "  the server's wake-ups" "$(column_median 6 quiet.txt)" /s
    printf '%-38s %10s %s %10s %s\n' "  the game's wake-ups" "$(column_median 7 quiet.txt)" /s \
      "$(column_median 7 bare.txt)" /s
    printf '%-38s %10s %s\n' "  a controller connected: the game" "$(column_median 3 pad.txt)" %
    printf '%-38s %10s %s\n' "    start -> main window's frame" "$(column_median 1 pad.txt)" ms
    row "quit (F10 -> process gone)" 5 ms
    printf '%-38s %10s %s %10s %s\n' "  the slowest quit of the runs" "$(awk '{print $5}' game.txt | sort -n | tail -n 1)" ms \
      "$(awk '{print $5}' bare.txt | sort -n | tail -n 1)" ms
    printf '%-38s %10s %s\n' "music at the sink (RMS)" "${level% *}" dBFS
    printf '%-38s %10s %s\n' "  after F9 (music off)" "${level#* }" dBFS
    printf '%-38s %10s %s\n' "CPU at level 10, music playing" "$(column_median 1 level10.txt)" %
    printf '%-38s %10s %s\n' "  + the sound server" "$(column_median 2 level10.txt)" %
    # PulseAudio's null sink, with no stream, sleeps in two-second blocks
    # and takes a new stream's first data only when it wakes: a sound
    # card's sink starts at once. A silent stream beside keeps it awake, as
    # another program's sound would.
    local keeper=""
    if [ "$server" = pulseaudio ]; then
      pacat --latency-msec=20 --raw /dev/zero >/dev/null 2>&1 & keeper=$!
      sleep 1
    fi
    # The effect is also recorded from the sink's monitor, the default
    # capture device here: PULSE_SOURCE names it on PulseAudio; on PipeWire
    # a capture stream with stream.capture.sink is linked to it.
    PULSE_SOURCE=bench.monitor PIPEWIRE_PROPS='{ stream.capture.sink=true }' BENCH_SINK_MONITOR=default \
      "$BUILD/bench/bench_wake" 15
    [ -z "$keeper" ] || kill "$keeper" 2>/dev/null || true
  } >>results.txt
  stop_server
}
bench pipewire
bench pulseaudio
cat results.txt
