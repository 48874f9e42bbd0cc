#!/usr/bin/env bash
# Builds the game and starts it from its folder (the program, zintra.dat, and
# the settings, saved games and TOP10 file it writes there).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh game
cd build/game
if [ ! -x ./zintra ]; then
  echo "The build did not produce the game; see the messages above." >&2
  exit 1
fi
exec ./zintra
