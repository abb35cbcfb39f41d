#!/usr/bin/env bash
# A batch session of the stand-in host under memcheck: the module loads,
# registers, answers its name and about box, lists its commands in a working
# copy and a plain folder, and unloads; memcheck must report nothing.
#   memcheck-session.sh VANTEL VALGRIND-COMMAND...
set -euo pipefail
vantel="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain" "$work/wc/.svn"
"$@" "$vantel" -c "heap; name; about; actions; open $work/wc; actions; ls; heap; quit" "$work/plain"
