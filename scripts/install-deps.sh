#!/usr/bin/env bash
# Installs the Debian packages of the groups asked for, grouped by purpose, so
# that each script asks only for what it uses:
#
#   scripts/install-deps.sh GROUP...      (no group: all of them)
#
#   run       building and running the game
#   test      the unit, widget and fuzz tests, the sanitizer builds and the
#             layer and format checks
#   e2e       the end-to-end tests: an X server, input, screenshots
#   desktops  the window managers of the common desktops, for e2e_desktops
#   sound     the sound servers players have (PipeWire, PulseAudio), for the
#             tests on real servers and bench/run.sh
#   package   building and checking the Debian package, and running it under
#             Wayland
#   bench     the micro-benchmarks
#
# Quiet and quick when everything is already there; runs apt-get update only
# when something is missing. Works as root or through sudo.
set -euo pipefail

group() {
  case "$1" in
    run) echo build-essential cmake pkg-config
         echo qt6-base-dev qt6-base-dev-tools libgl-dev
         echo libsdl2-dev libfluidsynth-dev timgm6mb-soundfont libxcb1-dev libxcb-xkb-dev
         echo fonts-liberation fonts-dejavu-core ;;
    test) echo python3 clang libclang-rt-14-dev clang-format ;;
    e2e) echo xvfb xdotool openbox imagemagick x11-utils x11-xserver-utils ;;
    desktops) echo mutter kwin-x11 kwin-style-breeze xfwm4 xfce4-panel dbus-x11 ;;
    sound) echo pipewire pipewire-bin wireplumber pipewire-pulse pulseaudio pulseaudio-utils dbus ;;
    package) echo lintian desktop-file-utils appstream weston xwayland ;;
    bench) echo libbenchmark-dev ;;
    *) echo "install-deps: no group \"$1\" (run, test, e2e, desktops, sound, package, bench)" >&2; return 1 ;;
  esac
}

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(run test e2e desktops sound package bench)
packages=()
for g in "${groups[@]}"; do
  list=$(group "$g") || exit 2
  read -r -a words <<<"$(echo $list)"
  packages+=("${words[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A mirror that does not answer is tried again a few times before giving up.
for attempt in 1 2 3; do
  if $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    exit 0
  fi
  echo "install-deps: apt-get failed (attempt $attempt), trying again" >&2
  sleep $((attempt * 10))
done
echo "install-deps: could not install ${missing[*]}" >&2
exit 1
