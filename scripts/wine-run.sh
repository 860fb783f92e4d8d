#!/usr/bin/env bash
# Runs one cross-built test program under Wine for CTest (scripts/windows.sh
# makes this the build's test launcher). Wine does not pass a program's
# console output through, so the results go to a file that is printed
# afterwards; the exit status is the test program's. Wine's own output goes
# to a file as well: whatever Wine starts in the background must not hold
# CTest's pipe open after the test has ended. The files are written into
# the folder DQ_RESULTS_DIR when it is set (one per run, so that runs in two
# locales can go side by side), else beside the program.
set -uo pipefail

program=$1
shift
name="$(basename "$program" .exe)"
if [ -n "${DQ_RESULTS_DIR:-}" ]; then
  mkdir -p "$DQ_RESULTS_DIR"
  base="$DQ_RESULTS_DIR/$name"
else
  base="$(dirname "$program")/$name"
fi
results="$base.results.txt"
rm -f "$results"
"${DQ_WINE:-/usr/lib/wine/wine64}" "$program" -o "$results,txt" "$@" >"$base.wine.log" 2>&1 </dev/null
status=$?
if [ -f "$results" ]; then
  cat "$results"
else
  echo "$(basename "$program"): no results written (exit status $status); Wine said:"
  cat "$base.wine.log"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
