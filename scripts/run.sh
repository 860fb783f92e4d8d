#!/usr/bin/env bash
# Installs what is missing, builds DorvaneQuillet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/src/DorvaneQuillet "$@"
