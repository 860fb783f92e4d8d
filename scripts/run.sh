#!/usr/bin/env bash
# Installs what is missing, builds DorvaneQuillet and starts it. The rules
# are kept in Rules/ at the top of the source tree (or in DQ_RULES_DIR), not
# in the build folder, so deleting a build loses none.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/src/DorvaneQuillet --rules-dir "${DQ_RULES_DIR:-$PWD/Rules}" "$@"
