#!/usr/bin/env bash
# Checks the program's batch output and exit statuses as a script sees them.
# Usage: batch-output.sh VANTEL [RUNNER...]   (RUNNER: e.g. the Wine wrapper)
set -uo pipefail
vantel=$1
shift
failures=0

check() {  # check NAME EXPECTED-STATUS EXPECTED-OUTPUT ARG...
  local name=$1 status=$2 expected=$3
  shift 3
  local out rc
  out=$("$@" "$vantel" "${run_args[@]}" 2>/dev/null; echo "rc=$?")
  rc=${out##*rc=}
  out=${out%rc=*}
  if [ "$rc" != "$status" ] || [ "$out" != "$expected" ]; then
    echo "FAIL $name: status $rc (expected $status)"
    echo "--- got";      printf '%s' "$out" | od -c | head -20
    echo "--- expected"; printf '%s' "$expected" | od -c | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

about=$'Quillpost\nmessage\tQuillpost\t64\nこのブリッジはsvn.exeを間接的に呼んでいます.\nend\n'

run_args=(-c 'name; about')
check "name and about" 0 "$about" "$@"
run_args=(--interface-version 249 -c 'name; about')
check "version 249 registers nothing" 1 "" "$@"
run_args=(--interface-version 250 -c 'name; about; quit; name')
check "quit ends the script" 0 "$about" "$@"
run_args=(--interface-version nine)
check "usage error" 2 "" "$@"
run_args=(--plugin no-such-module.so -c name)
check "missing module" 2 "" "$@"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "5 passed, 0 failed"
