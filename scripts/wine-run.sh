#!/usr/bin/env bash
# Runs one cross-built test program under Wine for CTest (scripts/windows.sh
# sets this as the build's test launcher). Wine does not pass a program's
# console output through, so the results go to a file that is printed
# afterwards; the exit status is the test program's.
set -uo pipefail

program=$1
shift
results="$(dirname "$program")/$(basename "$program" .exe).results.txt"
rm -f "$results"
"${DQ_WINE:-/usr/lib/wine/wine64}" "$program" -o "$results,txt" "$@"
status=$?
if [ -f "$results" ]; then
  cat "$results"
else
  echo "$(basename "$program"): no results written (status $status)"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
