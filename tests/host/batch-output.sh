#!/usr/bin/env bash
# Checks the program's batch output and exit statuses as a script sees them:
# the bytes that reach standard output through the real process (UTF-8, line
# feeds only, also under Wine) and the status it ends with. The command
# language itself is the in-process tests' (SessionTest.cpp).
# Usage: batch-output.sh VANTEL [RUNNER...]   (RUNNER: e.g. the Wine wrapper)
set -uo pipefail
vantel=$1
shift
runner=("$@")
failures=0
passed=0

check() {  # check NAME EXPECTED-STATUS EXPECTED-OUTPUT ARG...
  local name=$1 status=$2 expected=$3
  shift 3
  local out rc
  out=$("${runner[@]}" "$vantel" "$@" 2>/dev/null; echo "rc=$?")
  rc=${out##*rc=}
  out=${out%rc=*}
  if [ "$rc" != "$status" ] || [ "$out" != "$expected" ]; then
    echo "FAIL $name: status $rc (expected $status)"
    echo "--- got";      printf '%s' "$out" | od -c | head -20
    echo "--- expected"; printf '%s' "$expected" | od -c | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
    passed=$((passed + 1))
  fi
}

about=$'Quillpost\nmessage\tQuillpost\t64\nこのブリッジはsvn.exeを間接的に呼んでいます.\nend\n'

#     name                                   status  standard output  arguments
check "a box's Japanese text, bytes as sent" 0       "$about"         -c 'name; about'
check "a usage error prints nothing"         2       ""               --interface-version nine

# The program under another name, with the module beside it: the module finds
# the host by its exports, not by its file name, and registers.
renamed=$(mktemp -d)
trap 'rm -rf "$renamed"' EXIT
program_dir=$(dirname "$vantel")
case "$vantel" in
  *.exe) cp "$vantel" "$renamed/Vantel2.exe"; cp "$program_dir/quillpost.dll" "$renamed/"; copy="$renamed/Vantel2.exe" ;;
  *)     cp "$vantel" "$renamed/vantel2"; cp "$program_dir/quillpost.so" "$renamed/"; copy="$renamed/vantel2" ;;
esac
vantel=$copy
check "renamed, the module still registers"  0       "$about"         -c 'name; about'

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "$passed passed, 0 failed"
