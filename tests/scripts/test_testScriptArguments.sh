#!/usr/bin/env bash
# scripts/test.sh refuses what it does not know, before it installs or
# builds anything: an unknown option or a second argument gives its usage on
# standard error and exit code 2; --help gives the usage and exit code 0.
set -u
script="$1/scripts/test.sh"
failed=0

check() { # expected exit code, where the usage goes, arguments...
  local expected=$1 stream=$2
  shift 2
  local out err code
  out=$(mktemp) err=$(mktemp)
  DQ_SKIP_INSTALL=1 "$script" "$@" >"$out" 2>"$err" </dev/null
  code=$?
  if [ "$code" != "$expected" ] || ! grep -q '^usage: scripts/test.sh' "$([ "$stream" = out ] && echo "$out" || echo "$err")"; then
    echo "FAIL: test.sh $* gave exit code $code (expected $expected, usage on std$stream)"
    sed 's/^/  | /' "$out" "$err"
    failed=1
  else
    echo "PASS: test.sh $*"
  fi
  rm -f "$out" "$err"
}

check 2 err --bench
check 2 err --benchmark
check 2 err long
check 2 err --long --benchmarks
check 2 err --long --long
check 2 err --benchmarks extra
check 0 out --help
exit $failed
