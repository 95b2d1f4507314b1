#!/usr/bin/env bash
# Installs what is needed, builds a release build into build/release, packs
# the bundled demo game and plays it (headless when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENCORE_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target encore encore-demo
build/release/encore-demo build/release/demo.game
# Without a display the demo runs headless for ten seconds of game time;
# in a window it runs until Escape or the close button.
mode=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then mode=(--headless --max-steps 300); fi
exec build/release/encore "${mode[@]}" --print-progress "$@" build/release/demo.game
