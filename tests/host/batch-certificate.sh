#!/usr/bin/env bash
# A web server over https with a self-signed certificate, in batch mode: the
# plug-in's certificate question is a message box that takes what `answer`
# holds (else Cancel, which rejects); a moved repository opens at its new
# URL; one open asks for the login once, naming the realm. The password is on
# no svn command line, in no file under HOME, and only at the server it was
# typed for.
# Usage: batch-certificate.sh VANTEL FIXTURES
set -uo pipefail
vantel=$1
fixtures=$2
failures=0
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-cert.XXXXXX")
cleanup() {
  [ -s "$tmp/httpd/httpd.pid" ] && kill "$(cat "$tmp/httpd/httpd.pid")" 2>/dev/null
  sleep 0.2
  rm -rf "$tmp"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 HOME="$tmp/home"
mkdir -p "$HOME" "$tmp/bin" "$tmp/httpd"

svnadmin create "$tmp/alpha"
svnadmin create "$tmp/beta"
svn mkdir --quiet -m "trunk" "file://$tmp/alpha/trunk"
read -r main tls other other_tls < <(printf 'alpha alice s3cret-Pw\n' | "$fixtures/serve-httpd.sh" "$tmp/httpd" "$tmp/alpha" "$tmp/beta")
server=https://127.0.0.1:$tls

. "$(dirname "$0")/password-checks.sh"
record_svn_runs "$tmp/bin" "$tmp/argv.log"

# check NAME EXPECTED-STATUS SCRIPT EXPECTED-LINE...: the script goes on
# standard input (it may hold a password); every expected line is printed.
check() {
  local name=$1 status=$2 script=$3 rc why=""
  shift 3
  printf '%s\n' "$script" | PATH="$tmp/bin:$PATH" "$vantel" "$tmp" > "$tmp/out" 2> "$tmp/err"
  rc=$?
  [ "$rc" = "$status" ] || why="status $rc (expected $status)"
  for line in "$@"; do grep -qxF -- "$line" "$tmp/out" || why="$why; no line: $line"; done
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    sed 's/^/  out: /' "$tmp/out"
    sed 's/^/  err: /' "$tmp/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

question=$(printf 'message\tサーバー証明書の確認\t547')
check "no answer held rejects the certificate" 1 "open $server/open/trunk" "$question" "$(printf 'answer\tcancel')"
check "for the session: the repository opens" 0 "answer no; open $server/open/trunk; pwd" \
  "$question" "$(printf 'answer\tno')" "$server/open/trunk"
check "a moved repository opens at its new place" 0 "answer no; open $server/movedopen/trunk; pwd" \
  "$server/open/trunk"
check "a login asks once, naming the realm" 0 "answer no; login alice s3cret-Pw; open $server/alpha/trunk; pwd" \
  "$server/alpha/trunk"
# USER: the name svn offers (the system's user, none being cached).
[ "$(grep -cE "^login	$server	[^	]*	Alpha\$" "$tmp/out")" = 1 ] && [ "$(grep -c '^login' "$tmp/out")" = 1 ] ||
  { echo "FAIL the login was not asked once, naming the realm"; failures=$((failures + 1)); }

# A first open through a redirect to another server (over http, where the
# stand-in's own checkout meets it): the login is asked for that server, by
# its name, and the first one never gets it.
main_seen_before=$(grep -c "^$main " "$tmp/httpd/seen.log")
check "a redirect to another server asks for that one" 0 \
  "login alice s3cret-Pw; open http://127.0.0.1:$main/away/trunk; pwd" "http://127.0.0.1:$other/alpha/trunk"
grep -qE "^login	http://127.0.0.1:$other	" "$tmp/out" && ! grep -qE "^login	http://127.0.0.1:$main	" "$tmp/out" ||
  { echo "FAIL the login was not asked for the server that wanted it"; failures=$((failures + 1)); }
if tail -n +"$((main_seen_before + 1))" "$tmp/httpd/seen.log" | grep "^$main " | grep -q "Basic"; then
  echo "FAIL: the first server received the login typed for the other one"
  failures=$((failures + 1))
fi

expect_password_nowhere "s3cret-Pw" "$tmp/argv.log"
# Only the server it was typed for saw it: the other one saw no Authorization.
# Its lines are taken whole before grep -q searches them: under pipefail a
# first grep still writing into the pipe grep -q has left would end the
# pipeline with a failure, and the check would pass by chance.
other_seen=$(grep "^$other_tls " "$tmp/httpd/seen.log")
if grep -q "Basic" <<<"$other_seen"; then
  echo "FAIL: the other server received a login"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
