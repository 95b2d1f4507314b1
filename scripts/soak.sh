#!/usr/bin/env bash
# The long soak: a headless game of 100,000 steps (or the number given) that
# creates and destroys hundreds of instances per step, builds and frees data
# structures, surfaces and particles, plays sounds and writes and reads a
# saved game every 1,000 steps, run by the sanitizer build. It prints the
# resident memory after step 1,000 and at the end, and fails when they
# differ by 5 % or more or when the run does not end cleanly. The default
# test suite runs the same game for 2,000 steps.
#
#   scripts/soak.sh [STEPS]
set -euo pipefail
cd "$(dirname "$0")/.."
steps=${1:-100000}
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENCORE_SANITIZE=ON -DENCORE_TESTS=ON >/dev/null
cmake --build build/test -j2 --target encore test_games
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen
ENCORE_SOAK_STEPS=$steps build/test/tests/test_games --gtest_filter='SoakGame.*'
