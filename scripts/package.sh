#!/usr/bin/env bash
# Builds the Debian package zintra-classic_<version>_<arch>.deb in build/ from the
# same install rules as `cmake --install`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh game
cd build
rm -f zintra-classic_*.deb
cpack -G DEB
ls "$PWD"/zintra-classic_*.deb
