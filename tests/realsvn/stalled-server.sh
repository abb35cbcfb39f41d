#!/usr/bin/env bash
# Runs a program with QP_STALLED_URL naming an svn:// server on 127.0.0.1
# that accepts connections and never says a word, and with the real svn.exe
# first on Wine's search path.
#
#   stalled-server.sh SVN_DIR PROGRAM [ARG...]
set -uo pipefail
svn_dir=$1
shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-stalled.XXXXXX")
python3 -c '
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
with open(sys.argv[1] + ".part", "w") as f:
    f.write(str(server.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".part", sys.argv[1])
held = []
while True:
    held.append(server.accept()[0])  # kept open, never answered
' "$tmp/port" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 1 100); do
  [ -s "$tmp/port" ] && break
  sleep 0.05
done
[ -s "$tmp/port" ] || { echo "stalled-server: the server did not start" >&2; exit 1; }
export QP_STALLED_URL="svn://127.0.0.1:$(cat "$tmp/port")/repo"
export WINEPATH="Z:${svn_dir//\//\\}"
"$@"
