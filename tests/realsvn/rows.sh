# rows.sh - the rows of the real-client scripts, sourced by each: a row's
# verdict, the counts and the closing line. A row judges what the last run
# left in $out and $err.

failures=0
passed=0
expected_failures=0

# row CODE-PAGE NAME EXPECT HOLDS: EXPECT "pass" or "xfail REASON"; HOLDS is
# the outcome of the check (0 holds). Shows the run's output on a failure.
row() {
  local label="[$1] $2" expect=$3 holds=$4
  if [ "$expect" = pass ]; then
    if [ "$holds" -eq 0 ]; then
      echo "ok    $label"
      passed=$((passed + 1))
      return
    fi
    echo "FAIL  $label"
  else
    if [ "$holds" -ne 0 ]; then
      echo "xfail $label (${expect#xfail })"
      expected_failures=$((expected_failures + 1))
      return
    fi
    echo "FAIL  $label: passes now, but is marked as failing until ${expect#xfail }: make it a plain row"
  fi
  failures=$((failures + 1))
  sed 's/^/  out: /' <<<"$out"
  sed 's/^/  err: /' <<<"$err"
}

# The run printed this exact line.
has_line() { grep -qxF -- "$1" <<<"$out"; }

# The closing line; the script's status is whether no row failed.
rows_summary() {
  echo "$passed passed, $expected_failures expected failures, $failures failed"
  [ "$failures" -eq 0 ]
}
