#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ with all
# cores. Configure's status lines show which suites are skipped and why.
#
#   scripts/build.sh          everything: the game, its tools, the tests and benchmarks
#   scripts/build.sh game     the game and the tools that pack its data, no tests
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = game ]; then
  scripts/install-deps.sh run
  tests=OFF
else
  scripts/install-deps.sh run test e2e desktops sound package bench
  tests=ON
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTRA_TESTS=$tests
cmake --build build -j"$(nproc)"
