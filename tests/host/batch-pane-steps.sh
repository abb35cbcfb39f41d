#!/usr/bin/env bash
# Batch rows for what a newcomer meets first: a go-to-repository that cannot
# list answers false and the pane stays; `cd` through a path is all or
# nothing and takes ".."; svn's reason is said once; a copy refused for its
# name says the name is the cause.
# Usage: batch-pane-steps.sh VANTEL FIXTURES
set -uo pipefail
vantel=$1
fixtures=$2
failures=0
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-steps.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8 HOME="$tmp/home"
mkdir -p "$HOME" "$tmp/dest"
"$fixtures/make-sample-repo.sh" "$tmp" >/dev/null
url="file://$tmp/repo"
svn checkout --quiet --non-interactive "$url" "$tmp/wc"

# check NAME STATUS SCRIPT EXPECTED-OUTPUT [ERROR-TEXT]
check() {
  local name=$1 status=$2 script=$3 expected=$4 said=${5:-} out rc why=""
  out=$("$vantel" -c "$script" "$tmp" 2>"$tmp/err" | grep -v '^message\|^end$\|^svn: \|^リポジトリ\|^$')
  rc=$?
  [ "$rc" = "$status" ] || why="status $rc (expected $status)"
  [ "$out" = "$expected" ] || why="$why; output differs"
  [ -z "$said" ] || grep -qF -- "$said" "$tmp/err" || why="$why; standard error lacks: $said"
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    printf '%s\n' "$out" | sed 's/^/  out: /'
    sed 's/^/  err: /' "$tmp/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "cd .. goes up" 0 "open $url; cd docs; cd ..; pwd" "$url"
check "cd a/../b takes each step" 0 "open $url; cd データ/../docs; pwd" "$url/docs"
check "a failed step leaves the pane where it was" 1 "open $url; cd docs/nothing; pwd" "$url" "no entry named 'nothing'"
# The repository goes away: go-to answers false, the pane stays on the working copy.
mv "$tmp/repo" "$tmp/repo-gone"
check "go-to a repository that cannot list" 1 "open $tmp/wc; run SVNToRepository; pwd" \
  "$(printf 'result\tfalse\n%s' "$tmp/wc")" "E170013"
[ "$(grep -o 'E170013' "$tmp/err" | wc -l)" -le 1 ] || { echo "FAIL svn's reason said twice"; failures=$((failures + 1)); }
mv "$tmp/repo-gone" "$tmp/repo"
# A name that cannot be a file's name here: the box says the name is the cause.
svn mkdir --quiet -m x "$url/odd"
svn import --quiet -m x "$tmp/repo/format" "$url/odd/back\\slash"
long=$(printf '名%.0s' $(seq 1 100))  # 300 bytes: longer than a name may be
svn import --quiet -m x "$tmp/repo/format" "$url/odd/$long"
for name in 'back\slash' "$long"; do
  "$vantel" -c "open $url/odd; copy '$name' $tmp/dest" "$tmp" >"$tmp/out" 2>&1
  if grep -qF "ファイルの名前が原因で" "$tmp/out" && [ -z "$(ls "$tmp/dest")" ]; then
    echo "ok   copy refused for its name: ${name:0:20}"
  else
    echo "FAIL copy refused for its name: ${name:0:20}"; sed 's/^/  /' "$tmp/out"; failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "all passed"
[ "$failures" -eq 0 ]
