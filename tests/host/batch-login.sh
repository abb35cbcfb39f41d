#!/usr/bin/env bash
# The login prompt in batch mode against svnserve with a password database and
# anonymous access off: each prompt prints login<TAB>SERVER<TAB>USER<TAB>REALM
# and takes what `login` holds; one open asks once; a wrong password is said
# (login-refused) and asked again, at most three times; no held answer fails
# at once. The password is never on an svn command line and
# in no file under HOME.
# Usage: batch-login.sh VANTEL FIXTURES
set -uo pipefail
vantel=$1
fixtures=$2
failures=0
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-login.XXXXXX")
cleanup() {
  [ -s "$tmp/svnserve.pid" ] && kill "$(cat "$tmp/svnserve.pid")" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 HOME="$tmp/home"
mkdir -p "$HOME" "$tmp/bin"

svnadmin create "$tmp/repo"
svn mkdir --quiet -m "trunk" "file://$tmp/repo/trunk"
cat > "$tmp/repo/conf/svnserve.conf" <<EOS
[general]
anon-access = none
auth-access = write
password-db = passwd
realm = quillpost-test
EOS
printf '[users]\nalice = s3cret-Pw\n' > "$tmp/repo/conf/passwd"
url=$("$fixtures/serve-repo.sh" "$tmp/repo" "$tmp/svnserve.pid")/trunk
server=${url%/trunk}

# Every svn run's words, for the check that no password is among them.
. "$(dirname "$0")/password-checks.sh"
record_svn_runs "$tmp/bin" "$tmp/argv.log"

# check NAME EXPECTED-STATUS SCRIPT PROMPTS SAID [NOT-SAID]
# PROMPTS "+" (at least one) leaves to the plug-in how often it asks after
# the host's own checkout.
check() {
  local name=$1 status=$2 script=$3 prompts=$4 said=$5 not_said=${6:-} rc why="" asked
  rm -rf "$HOME/.subversion"
  PATH="${path_first:-}$tmp/bin:$PATH" "$vantel" -c "$script" "$tmp" > "$tmp/out" 2> "$tmp/err"
  rc=$?
  [ "$rc" = "$status" ] || why="status $rc (expected $status)"
  asked=$(grep -c "^$(printf 'login\t%s\t' "$server")" "$tmp/out")
  if [ "$prompts" = + ]; then [ "$asked" -ge 1 ]; else [ "$asked" = "$prompts" ]; fi ||
    why="$why; $asked prompts (expected $prompts)"
  [ -z "$said" ] || grep -qF -- "$said" "$tmp/err" || why="$why; standard error lacks: $said"
  [ -z "$not_said" ] || ! grep -qF -- "$not_said" "$tmp/err" || why="$why; standard error says: $not_said"
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    sed 's/^/  out: /' "$tmp/out"
    sed 's/^/  err: /' "$tmp/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# One open asks once: the plug-in asks, the host's checkout never does.
check "the right login opens the repository" 0 "login alice s3cret-Pw; open $url; pwd; ls" 1 "" "cannot"
head -1 "$tmp/out" | grep -qxF "$(printf 'login\t%s\t\t' "$server")" ||
  { echo "FAIL the right login: the first prompt offers no user"; failures=$((failures + 1)); }
grep -qxF "$url" "$tmp/out" || { echo "FAIL the right login: the pane is not at $url"; failures=$((failures + 1)); }
check "a wrong password is asked three times, then fails" 1 "login alice wrong; open $url; pwd" 3 \
  "Authentication error from server: Password incorrect"
# The refusal is said, and the name typed first is offered again.
[ "$(sed -n 2,3p "$tmp/out")" = "$(printf 'login-refused\t%s\talice\nlogin\t%s\talice\t' "$server" "$server")" ] ||
  { echo "FAIL the second prompt does not offer alice"; failures=$((failures + 1)); }
# Three refusals, or no answer, end in the module's Japanese box, not in
# words about a checkout that the user never asked for.
grep -qxF "ログインできませんでした。ユーザー名とパスワードが受け付けられなかったか、ログインが取り消されました。" "$tmp/out" ||
  { echo "FAIL three refusals: no Japanese box"; failures=$((failures + 1)); }
check "no held login fails at the first prompt" 1 "open $url; pwd" 1 "cannot list $url" "check out"
grep -qF "ログインできませんでした。" "$tmp/out" || { echo "FAIL no login: no Japanese box"; failures=$((failures + 1)); }

# Where no scratch repository can be made (an svn without svnadmin, as a
# Windows svn.exe alone), the host's own checkout asks, and its answer
# answers the plug-in's first prompt: still one prompt for one open.
mkdir -p "$tmp/no-svnadmin"
printf '#!/bin/sh\nexit 127\n' > "$tmp/no-svnadmin/svnadmin"
chmod +x "$tmp/no-svnadmin/svnadmin"
path_first="$tmp/no-svnadmin:"
check "without svnadmin the held login opens the repository" 0 "login alice s3cret-Pw; open $url; pwd; ls" 1 "" "cannot"
grep -qxF "$url" "$tmp/out" || { echo "FAIL without svnadmin: the pane is not at $url"; failures=$((failures + 1)); }
check "without svnadmin a wrong password is asked three times" 1 "login alice wrong; open $url; pwd" 3 \
  "cannot open $url: svn: E170013:"
path_first=

expect_password_nowhere "s3cret-Pw" "$tmp/argv.log"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
