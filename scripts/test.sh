#!/usr/bin/env bash
# Builds Encore with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every unit and whole-game test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENCORE_SANITIZE=ON -DENCORE_TESTS=ON >/dev/null
cmake --build build/test -j"$(nproc)"
# The sanitizer does not follow __tls_get_addr: when it does, it sometimes
# records a bogus dynamic thread-local block, and the leak scan at exit
# crashes on it ("Tracer caught signal 11") depending only on where the heap
# happens to lie.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen
cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"
