# Sourced by the batch login tests: an svn wrapper that records every run's
# words, and the check that a password is on no such command line and in no
# file under HOME. The sourcing script keeps its count in `failures`.

# record_svn_runs BIN LOG: BIN/svn records its arguments in LOG, then runs svn.
record_svn_runs() {
  cat > "$1/svn" <<EOS
#!/bin/sh
printf '%s\n' "\$*" >> "$2"
exec $(command -v svn) "\$@"
EOS
  chmod +x "$1/svn"
}

# expect_password_nowhere PASSWORD LOG
expect_password_nowhere() {
  if grep -qF "$1" "$2"; then
    echo "FAIL: the password was on an svn command line"
    failures=$((failures + 1))
  fi
  if grep -rqF "$1" "$HOME"; then
    echo "FAIL: a file under HOME holds the password: $(grep -rlF "$1" "$HOME")"
    failures=$((failures + 1))
  fi
}
