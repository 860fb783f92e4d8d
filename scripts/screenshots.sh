#!/usr/bin/env bash
# Draws every window under Xvfb into docs/screenshots/ (the pictures in the
# README). Installs what is missing, Xvfb included.
set -euo pipefail
cd "$(dirname "$0")/.."

DQ_WITH_SCREENSHOT_TOOLS=1 scripts/setup.sh
cmake -S . -B build-shots -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_BUILD_TESTS=ON >/dev/null
cmake --build build-shots -j"$(nproc)" --target dq_render_windows
xvfb-run -a -s "-screen 0 1600x1000x24" build-shots/tools/dq_render_windows docs/screenshots
