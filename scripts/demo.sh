#!/usr/bin/env bash
# Installs what is needed, builds a release build into build/release, packs
# the bundled demo game (examples/breakout) and plays it (headless, with
# scripted input, when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENCORE_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target encore breakout
# Without a display the demo plays ten seconds of game time from a script of
# key presses and mouse moves; in a window it runs until Escape or the close
# button.
mode=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  mode=(--headless --max-steps 300 --input examples/breakout/demo-input.txt)
fi
exec build/release/encore "${mode[@]}" --print-progress "$@" build/release/breakout.game
