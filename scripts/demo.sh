#!/usr/bin/env bash
# The demo: installs what it is missing (scripts/install-deps.sh --demo: the
# compilers, CMake, two libraries and svn), builds the stand-in host and the
# plug-in (build/demo), serves a sample repository on 127.0.0.1 and opens the
# stand-in host in a working copy of it.
#
#   scripts/demo.sh [--keep] [--port N] [--jobs N] [--vantel FILE]
#
# With a terminal on standard input the host is the interactive shell; without
# one it reads commands from standard input (batch mode), e.g.
#   echo 'ls; run SVNToRepository; ls' | scripts/demo.sh
# The host runs in the sample's folder (a new folder under $TMPDIR or /tmp,
# named at the start): the repository, the working copy and whatever is copied
# to "." are there. The server stops when the host ends; the sample folder is
# removed then too unless --keep is given. svnserve listens on port N of
# 127.0.0.1 (3690, svn's own port, unless --port says another; 0 takes any
# free one). The build runs N jobs at once (--jobs, else QP_JOBS, else one a
# processor). --vantel FILE uses a stand-in host built elsewhere (its plug-in
# beside it): nothing is installed or built.
set -euo pipefail

usage() {
  echo "usage: $0 [--keep] [--port N] [--jobs N] [--vantel FILE]" >&2
  exit 2
}
# A whole number from MIN to MAX, else the usage.
number() {  # option value min max
  [[ $2 =~ ^[0-9]+$ ]] && [ "${#2}" -le 5 ] && [ "$2" -ge "$3" ] && [ "$2" -le "$4" ] && return 0
  echo "$0: $1 wants a number from $3 to $4, not '$2'" >&2
  usage
}

keep=false
vantel=
port=3690
jobs=${QP_JOBS:-$(nproc 2>/dev/null || echo 2)}
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=true ;;
    --vantel|--port|--jobs)
      [ $# -ge 2 ] || usage
      case $1 in
        --vantel) vantel=$2 ;;
        --port) number --port "$2" 0 65535; port=$2 ;;
        --jobs) number --jobs "$2" 1 999; jobs=$2 ;;
      esac
      shift ;;
    -h|--help) sed -n '2,19s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) usage ;;
  esac
  shift
done
number QP_JOBS "$jobs" 1 999
[ -z "$vantel" ] || vantel=$(cd "$(dirname "$vantel")" && pwd)/$(basename "$vantel")

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Progress goes to standard error, so that batch output stays clean.
say() { printf '\033[1m==>\033[0m %s\n' "$*" >&2; }
[ -t 2 ] || say() { printf '==> %s\n' "$*" >&2; }

if [ -z "$vantel" ]; then
  say "checking the Debian packages"
  scripts/install-deps.sh --demo >&2

  # A build folder of its own, without the tests (whose libraries the demo
  # does not install), and only the two targets.
  build=$root/build/demo
  log=$root/build/demo-build.log
  mkdir -p "$root/build"
  say "building the stand-in host and the plug-in, $jobs jobs (log: build/demo-build.log)"
  if ! { cmake --preset linux -B "$build" -DQP_TESTS=OFF -DQP_BENCH=OFF &&
         cmake --build "$build" -j"$jobs" --target vantel quillpost; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "demo: the build failed; the whole log is in $log" >&2
    exit 1
  fi
  vantel=$build/bin/vantel
fi

sample=$(mktemp -d "${TMPDIR:-/tmp}/quillpost-demo.XXXXXX")
pidfile=$sample/svnserve.pid
cleanup() {
  # The server first: it holds the repository open.
  if [ -s "$pidfile" ]; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
  fi
  if $keep; then
    say "the sample stays in $sample"
  else
    rm -rf "$sample"
    say "removed the sample folder $sample (scripts/demo.sh --keep keeps it)"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

say "making the sample repository"
tests/fixtures/make-sample-repo.sh "$sample" >/dev/null
if [ "$port" = 0 ]; then
  url=$(tests/fixtures/serve-repo.sh "$sample/repo" "$pidfile")
elif ! url=$(tests/fixtures/serve-repo.sh "$sample/repo" "$pidfile" "$port"); then
  echo "demo: another program holds port $port; scripts/demo.sh --port N takes another (0: any free one)" >&2
  exit 1
fi
say "svnserve serves it at $url"
wc=$sample/作業コピー
LC_ALL=C.UTF-8 svn checkout --quiet --non-interactive --config-dir "$sample/.svn-config" "$url" "$wc"
say "working copy: $wc"
if $keep; then
  say "the sample folder $sample stays when the host ends (--keep)"
else
  say "the sample folder $sample goes when the host ends, with whatever you copy into it; scripts/demo.sh --keep keeps it"
fi

if [ -t 0 ]; then
  cat <<EOF

  Quillpost demo: the stand-in host "vantel" has loaded the plug-in and shows a
  working copy of the sample repository that svnserve serves at $url.

  Try these (Tab completes commands and names):
    ls                        the entries of the pane
    actions                   the plug-in's seven commands, enabled in a working copy
    run SVNToRepository       browse the repository behind the working copy
    cd docs ; cat はじめに.txt ; up
    open 作業コピー           back to the working copy
    run SVNCommit             the commit line, "MSG" selected: type over it, Enter runs it
    run SVNRepositoryInfo     repository statistics in a box; Enter dismisses it
    copy README.txt .         a file into the sample folder, where the host runs
    help                      every command; quit or Ctrl-D leaves

  The host runs in the sample folder $sample.
  $(if $keep; then echo "It stays when the host ends (--keep)."; else echo "It goes when the host ends, with what you copied into it; start the demo with --keep to keep it."; fi)

EOF
fi

# Not exec: the trap must stop the server when the host ends.
status=0
# It starts in the sample's folder, so that "open 作業コピー" finds the copy.
# Ctrl-C belongs to the host's shell while it runs (it clears the line
# there), so this script must not end on it then.
trap ':' INT
(cd "$sample" && "$vantel" 作業コピー) || status=$?
trap 'exit 130' INT
exit "$status"
