#!/usr/bin/env bash
# The arguments of the scripts people start by hand: --help prints the usage
# and exits 0; a wrong argument prints the usage and exits 2; neither installs,
# builds, serves or tests anything (the tools they would run are stand-ins on
# PATH here that note each call).
#
#   tests/packaging/script-arguments.sh SOURCE-DIR
set -uo pipefail

root="${1:?usage: script-arguments.sh SOURCE-DIR}"
cd "$root" || exit 2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-script-args.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
for tool in cmake ctest apt-get dpkg-query sudo svnadmin svnserve svn xvfb-run wineboot; do
  printf '#!/bin/sh\necho %s >> "%s"\nexit 1\n' "$tool" "$tmp/calls" > "$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done
faults=0

# check STATUS SAID COMMAND...: COMMAND exits with STATUS, SAID is a fixed
# string of what it printed (either stream), and nothing above was called.
check() {
  local status=$1 said=$2 rc
  shift 2
  rm -f "$tmp/calls"
  PATH="$tmp/bin:$PATH" "$@" >"$tmp/out" 2>&1 </dev/null
  rc=$?
  local why=""
  [ "$rc" = "$status" ] || why="status $rc (expected $status)"
  grep -qF -- "$said" "$tmp/out" || why="$why; it did not say: $said"
  [ ! -s "$tmp/calls" ] || why="$why; it ran $(tr '\n' ' ' <"$tmp/calls")"
  if [ -n "$why" ]; then
    echo "FAIL $*: $why"
    sed 's/^/  said: /' "$tmp/out"
    faults=$((faults + 1))
  fi
}

usage_demo="usage: scripts/demo.sh [--keep] [--port N] [--jobs N] [--vantel FILE]"
check 0 "scripts/demo.sh [--keep] [--port N] [--jobs N] [--vantel FILE]" scripts/demo.sh --help
check 0 "0 takes any" scripts/demo.sh -h
while IFS='|' read -r said args; do
  # shellcheck disable=SC2086 # the arguments split on purpose
  check 2 "$said" scripts/demo.sh $args
done <<'EOS'
--port wants a number from 0 to 65535, not 'x'|--port x
--port wants a number from 0 to 65535, not '65536'|--port 65536
--port wants a number from 0 to 65535, not '-1'|--port -1
--jobs wants a number from 1 to 999, not '0'|--jobs 0
--jobs wants a number from 1 to 999, not '2x'|--keep --jobs 2x
usage: scripts/demo.sh|--port
usage: scripts/demo.sh|--vantel
usage: scripts/demo.sh|--bogus
usage: scripts/demo.sh|keep
EOS
check 2 "QP_JOBS wants a number from 1 to 999, not 'many'" env QP_JOBS=many scripts/demo.sh
grep -qF "$usage_demo" "$tmp/out" || { echo "FAIL: a wrong QP_JOBS gives no usage"; faults=$((faults + 1)); }

check 0 "package   the release zip" scripts/test.sh --help
check 2 "scripts/test.sh: unknown stage: lnux" scripts/test.sh linux lnux
grep -qF "usage: scripts/test.sh [STAGE...]" "$tmp/out" || { echo "FAIL: an unknown stage gives no usage"; faults=$((faults + 1)); }

check 0 "scripts/install-deps.sh --demo" scripts/install-deps.sh --help
check 2 "usage: scripts/install-deps.sh [--demo]" scripts/install-deps.sh --tests

if [ "$faults" -eq 0 ]; then
  echo "script-arguments: all passed"
else
  exit 1
fi
