#!/usr/bin/env bash
# Runs one cross-built test program under Wine for CTest (scripts/windows.sh
# makes this the build's test launcher). Wine does not pass a program's
# console output through, so the results go to a file that is printed
# afterwards; the exit status is the test program's. Wine's own output goes
# to a file as well: whatever Wine starts in the background must not hold
# CTest's pipe open after the test has ended.
set -uo pipefail

program=$1
shift
base="$(dirname "$program")/$(basename "$program" .exe)"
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
