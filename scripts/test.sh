#!/usr/bin/env bash
# Installs what is missing, builds DorvaneQuillet with warnings as errors and
# runs the whole test suite twice: once in a normal build and once built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Any failure or sanitizer
# report fails the run. The benchmarks are built and run once, briefly. The
# Debian package is built and checked. The fuzz targets run for 20 s each.
#
#   scripts/test.sh --long   the same, with each fuzz target running for ten
#                            minutes and 1,000 saves killed in the crash test
set -euo pipefail
cd "$(dirname "$0")/.."

long=0
if [ "${1:-}" = "--long" ]; then
  long=1
fi

scripts/setup.sh
jobs="${DQ_JOBS:-$(nproc)}"

echo "== build and test =="
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_WERROR=ON -DDQ_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== benchmarks, one short pass =="
for b in build-test/bench/dq_bench build-test/bench/dq_bench_windows build-test/bench/dq_bench_shoes build-test/bench/dq_bench_backtest; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.01 >/dev/null
  echo "ran $(basename "$b")"
done

echo "== Linux package =="
# Built for /usr, where the installed program keeps no rules beside itself.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DDQ_WERROR=ON \
  -DDQ_BUILD_TESTS=OFF >/dev/null
cmake --build build-package -j"$jobs"
rm -f build-package/dorvanequillet_*.deb
(cd build-package && cpack -G DEB >/dev/null)
scripts/check-package.sh build-package/dorvanequillet_*.deb

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDQ_WERROR=ON -DDQ_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ "$long" = 1 ]; then
  echo "== 1,000 saves killed at random moments =="
  build-test/tests/crash/test_crashRewrite --rounds 1000
  echo "== fuzz the core library, ten minutes per target =="
  scripts/fuzz.sh 600
else
  echo "== fuzz the core library, 20 s per target =="
  scripts/fuzz.sh 20
fi
