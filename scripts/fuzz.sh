#!/usr/bin/env bash
# Builds the fuzz targets of the core library with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for the given
# number of seconds (default 20), starting from the plans kept in
# tests/fuzz/corpus. What a run finds is kept in build-fuzz/corpus; an input
# that breaks a target is saved in build-fuzz/findings and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"${DQ_JOBS:-$(nproc)}"

mkdir -p build-fuzz/findings
export LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The targets are the files tests/fuzz/fuzz_NAME.cpp, as the fuzz project builds them.
for source in tests/fuzz/fuzz_*.cpp; do
  target="$(basename "$source" .cpp)"
  name="${target#fuzz_}"
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  # The plans and texts, and the target's own corpus where it has one.
  seeds=(tests/fuzz/corpus/plans tests/fuzz/corpus/texts)
  if [ -d "tests/fuzz/corpus/$name" ]; then seeds+=("tests/fuzz/corpus/$name"); fi
  log="build-fuzz/$target.log"
  if ! "build-fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build-fuzz/findings/$name-" \
      "$work" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target failed; the input is in build-fuzz/findings" >&2
    exit 1
  fi
  echo "$target: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n 1) in ${seconds} s"
done
