#!/usr/bin/env bash
# Installs what is missing, builds DorvaneQuillet with warnings as errors and
# runs the whole test suite twice: once in a normal build and once built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Any failure or sanitizer
# report fails the run. The benchmarks are built and run once, briefly (the
# largest sizes left out). The Debian package is built and checked. The fuzz
# targets run for 20 s each.
#
#   scripts/test.sh --long        the same, with each fuzz target running for
#                                 ten minutes and 1,000 saves killed in the
#                                 crash test
#   scripts/test.sh --benchmarks  only builds and runs every benchmark in
#                                 full, each against its floor, built with
#                                 the flags of the Debian package, and keeps
#                                 the figures in build-bench/bench-results/
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF_USAGE'
usage: scripts/test.sh [--long | --benchmarks]
  (no option)   build, run every test in a normal and a sanitizer build, the
                benchmarks briefly, the package checks and 20 s per fuzz target
  --long        the same, with ten minutes per fuzz target and 1,000 killed saves
  --benchmarks  only build and run every benchmark in full
EOF_USAGE
}

long=0
benchmarks_only=0
if [ $# -gt 1 ]; then
  echo "scripts/test.sh takes one option at most, not: $*" >&2
  usage >&2
  exit 2
fi
case "${1:-}" in
  "") ;;
  --long) long=1 ;;
  --benchmarks) benchmarks_only=1 ;;
  -h | --help)
    usage
    exit 0
    ;;
  *)
    echo "scripts/test.sh: unknown option: $1" >&2
    usage >&2
    exit 2
    ;;
esac
bench_names=(dq_bench dq_bench_windows dq_bench_shoes dq_bench_backtest dq_bench_backtestwindow)

scripts/setup.sh
jobs="${DQ_JOBS:-$(nproc)}"

# The flags Debian builds its own packages with, every hardening feature on
# (stack protector, fortified functions, read-only relocations bound at
# start; gcc makes position-independent executables by default): the Linux
# package's, and so the full benchmark run's.
debian_flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }

if [ "$benchmarks_only" = 1 ]; then
  echo "== benchmarks, full run, built as the package is =="
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDQ_WERROR=ON -DDQ_BUILD_TESTS=OFF -DDQ_BUILD_BENCH=ON \
    -DCMAKE_CXX_FLAGS="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags LDFLAGS)" >/dev/null
  cmake --build build-bench -j"$jobs"
  mkdir -p build-bench/bench-results
  for name in "${bench_names[@]}"; do
    b="build-bench/bench/$name"
    [ -x "$b" ] || continue
    "$b" --benchmark_out="build-bench/bench-results/$name.json" --benchmark_out_format=json
  done
  exit 0
fi

echo "== build and test =="
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDQ_WERROR=ON -DDQ_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j"$jobs"

ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== benchmarks, one short pass =="
# The sizes that take seconds to set up (tens of thousands of rule files, a
# plan of a hundred thousand bets, a chain of ten thousand, a road of twenty
# thousand hands, a rule of 100 MB in play and in the editor) and the
# window's runs of ten million shoes wait for the full run.
for name in "${bench_names[@]}"; do
  b="build-test/bench/$name"
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.01 --benchmark_filter='-(32767|bets:100000|chain:1/bets:10000|shoes:10000000|hands:20000|levels:20|bets:2097151)' >/dev/null
  echo "ran $(basename "$b")"
done

echo "== Linux package =="
# Built for /usr, where the installed program keeps no rules beside itself,
# with Debian's flags.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DDQ_WERROR=ON \
  -DDQ_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags LDFLAGS)" >/dev/null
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
