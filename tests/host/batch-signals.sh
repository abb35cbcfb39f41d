#!/usr/bin/env bash
# Batch mode's signals: SIGINT, SIGTERM and SIGHUP end the program with 130,
# 143 and 129, whether an svn child runs (the host's own, or the plug-in's,
# whose runner asks the host: it is ended, with what it started, and the
# temporary checkout is removed) or the program waits for a command; after
# SIGKILL the host's own svn child ends with it.
# Usage: batch-signals.sh VANTEL
set -uo pipefail
vantel=$1
failures=0
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-signals.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# An svn that never answers: it starts a child of its own and waits for it,
# leaving the two process ids behind.
mkdir "$tmp/bin"
cat > "$tmp/bin/svn" <<EOS
#!/bin/sh
echo \$\$ > "$tmp/svn.pid"
sleep 60 &
echo \$! > "$tmp/grandchild.pid"
wait
EOS
chmod +x "$tmp/bin/svn"

# Waits (at most 5 s) until FILE exists and is not empty.
wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# The process in FILE runs (a zombie has ended: one whose parent died waits
# for the system to reap it).
alive() {
  local state
  [ -s "$1" ] || return 1
  state=$(ps -o stat= -p "$(cat "$1")" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

check() {  # check NAME SIGNAL EXPECTED-STATUS WHILE   (WHILE: child | waiting)
  local name=$1 signal=$2 status=$3 while=$4 pid rc
  rm -f "$tmp"/*.pid
  rm -rf "$tmp/scratch" && mkdir "$tmp/scratch"
  if [ "$while" = child ]; then
    PATH="$tmp/bin:$PATH" TMPDIR="$tmp/scratch" "$vantel" -c 'open svn://127.0.0.1:9/stalled; pwd' "$tmp" \
      > "$tmp/out" 2> "$tmp/err" &
    pid=$!
    wait_file "$tmp/grandchild.pid" || { echo "FAIL $name: the stalled svn never started"; kill -9 $pid; return 1; }
  else
    # Standard input stays open and silent (the script holds the pipe's
    # other end): the program waits for a command.
    rm -f "$tmp/in" && mkfifo "$tmp/in"
    exec 3<>"$tmp/in"
    TMPDIR="$tmp/scratch" "$vantel" "$tmp" < "$tmp/in" > "$tmp/out" 2> "$tmp/err" &
    pid=$!
    # Bounded wait until the forked shell has become the program.
    for _ in $(seq 1 100); do
      [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$vantel")" ] && break
      sleep 0.05
    done
    sleep 0.3
  fi
  kill -s "$signal" $pid
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then
    echo "FAIL $name: still running 5 s after SIG$signal"
    kill -9 $pid
    failures=$((failures + 1))
    return
  fi
  wait $pid
  rc=$?
  exec 3>&-
  local why=""
  [ "$rc" = "$status" ] || why="status $rc (expected $status)"
  [ -s "$tmp/out" ] && why="$why; printed: $(cat "$tmp/out")"
  # Said by the program's own handler (the system's default end says nothing).
  grep -qx "vantel: stopped by signal $((status - 128))" "$tmp/err" || why="$why; said: $(cat "$tmp/err")"
  [ -z "$(ls -A "$tmp/scratch")" ] || why="$why; left in the temporary folder: $(ls -A "$tmp/scratch")"
  if alive "$tmp/svn.pid" || alive "$tmp/grandchild.pid"; then why="$why; an svn process outlived it"; fi
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "SIGTERM during the first open's checkout" TERM 143 child
check "SIGINT during the first open's checkout" INT 130 child
check "SIGHUP during the first open's checkout" HUP 129 child
check "SIGHUP while waiting for a command" HUP 129 waiting
check "SIGTERM while waiting for a command" TERM 143 waiting

# SIGTERM while the plug-in's own svn run stalls (a listing after a good
# open): its runner asks the host, ends its child, and the program ends.
svnadmin create "$tmp/repo"
svn mkdir --quiet --parents -m "tree" "file://$tmp/repo/trunk/sub"
mkdir "$tmp/bin2"
cat > "$tmp/bin2/svn" <<EOS
#!/bin/sh
# Nothing is listed ahead here (a run that must not ask is refused), so the
# step below runs its own listing.
[ "\$1" = ls ] && case " \$* " in *" --non-interactive "*) exit 1 ;; esac
if [ -e "$tmp/stall" ]; then
  echo \$\$ > "$tmp/svn.pid"
  sleep 60 &
  echo \$! > "$tmp/grandchild.pid"
  wait
fi
exec $(command -v svn) "\$@"
EOS
chmod +x "$tmp/bin2/svn"
rm -f "$tmp"/*.pid "$tmp/stall" "$tmp/in" && mkfifo "$tmp/in"
rm -rf "$tmp/scratch" && mkdir "$tmp/scratch"
exec 3<>"$tmp/in"
PATH="$tmp/bin2:$PATH" TMPDIR="$tmp/scratch" "$vantel" "$tmp" < "$tmp/in" > "$tmp/out" 2> "$tmp/err" &
pid=$!
echo "open file://$tmp/repo/trunk; pwd" >&3
for _ in $(seq 1 100); do grep -q "trunk" "$tmp/out" 2>/dev/null && break; sleep 0.05; done
touch "$tmp/stall"
echo "cd sub; pwd" >&3
if wait_file "$tmp/grandchild.pid"; then
  kill -TERM $pid
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  wait $pid
  rc=$?
  sleep 0.2
  why=""
  [ "$rc" = 143 ] || why="status $rc (expected 143)"
  grep -q "trunk/sub$" "$tmp/out" && why="$why; the pane moved: $(cat "$tmp/out")"
  alive "$tmp/svn.pid" && why="$why; the plug-in's svn child outlived it"
  if [ -n "$why" ]; then
    echo "FAIL SIGTERM during the plug-in's stalled listing: $why"
    failures=$((failures + 1))
  else
    echo "ok   SIGTERM during the plug-in's stalled listing"
  fi
else
  echo "FAIL SIGTERM during the plug-in's stalled listing: the stalled svn never started ($(cat "$tmp/err"))"
  kill -9 $pid
  failures=$((failures + 1))
fi
exec 3>&-
[ -s "$tmp/grandchild.pid" ] && kill "$(cat "$tmp/grandchild.pid")" 2>/dev/null
rm -f "$tmp/stall"

# SIGKILL cannot be caught: the system ends the svn child with the program
# (its parent-death signal), within a second.
rm -f "$tmp"/*.pid
PATH="$tmp/bin:$PATH" TMPDIR="$tmp/scratch" "$vantel" -c "open svn://127.0.0.1:9/stalled" "$tmp" 2>/dev/null &
pid=$!
if wait_file "$tmp/grandchild.pid"; then
  kill -KILL $pid
  wait $pid 2>/dev/null
  sleep 1
  if alive "$tmp/svn.pid"; then
    echo "FAIL SIGKILL: the svn child still runs a second after the program died"
    failures=$((failures + 1))
  else
    echo "ok   SIGKILL ends the svn child with the program"
  fi
  kill "$(cat "$tmp/grandchild.pid")" 2>/dev/null  # what svn started is svn's to end
else
  echo "FAIL SIGKILL: the stalled svn never started"
  kill -9 $pid
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
