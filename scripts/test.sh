#!/usr/bin/env bash
# Builds everything and runs every test: the format check, then unit, widget
# (offscreen), fuzz and end-to-end (under an Xvfb that the tests start
# themselves); then the unit and widget tests once more in a build under
# AddressSanitizer and UBSan, with assertions on; last the sound's tests (the
# audio and sound tests, and the game on real sound servers) in a build under
# ThreadSanitizer (tests/tsan.supp says what is suppressed and why).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
scripts/check-format.sh
ctest --test-dir build --output-on-failure --timeout 300
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZINTRA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure --timeout 900
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTRA_TSAN=ON >/dev/null
cmake --build build-tsan -j"$(nproc)" --target tst_audio tst_soundfont tst_gamesound tst_sound tst_nosound zintra
ctest --test-dir build-tsan --output-on-failure --timeout 900 -R '^(tst_audio|tst_soundfont|tst_gamesound|tst_sound|tst_nosound|e2e_sound)$'
