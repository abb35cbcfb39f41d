#!/usr/bin/env bash
# svn+ssh:// against an sshd of the test's own on 127.0.0.1, in batch mode:
# nothing waits on the terminal, nothing asks behind the user's back, no
# failed password reaches the server, and a failed ssh says why in the box.
#
# The sshd has its own configuration, host key and authorized keys in the
# test's folder; ssh finds its port, keys and known hosts through an "ssh" of
# the test's own first on PATH that adds -F with the test's ssh_config (the
# test cannot touch ~/.ssh, which ssh reads from the password database, not
# HOME); svn reads its configuration from the test's HOME.
# Usage: batch-tunnel.sh VANTEL      Exit status 77: skipped (no sshd here).
set -uo pipefail
vantel=$1
failures=0
sshd=$(command -v sshd || echo /usr/sbin/sshd)
if [ ! -x "$sshd" ] || ! command -v ssh >/dev/null || ! command -v script >/dev/null; then
  echo "SKIP: needs sshd, ssh and script (openssh-server, openssh-client, util-linux)"
  exit 77
fi
real_ssh=$(command -v ssh)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-tunnel.XXXXXX")
cleanup() {
  [ -s "$tmp/sshd.pid" ] && kill "$(cat "$tmp/sshd.pid")" 2>/dev/null
  [ -e "$tmp/ssh_config" ] && "$real_ssh" -F "$tmp/ssh_config" -O exit qp-test-host >/dev/null 2>&1
  sleep 0.2
  rm -rf "$tmp"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 HOME="$tmp/home"
unset SSH_AUTH_SOCK SSH_AGENT_PID SVN_SSH SSH_ASKPASS SSH_ASKPASS_REQUIRE DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME/.subversion" "$tmp/bin"
: > "$HOME/.subversion/config"  # svn's tunnel as it comes

# The server: keys, a repository, sshd on a free port.
passphrase="a passphrase nobody types"
ssh-keygen -q -t ed25519 -N '' -f "$tmp/host_key"
ssh-keygen -q -t ed25519 -N "$passphrase" -f "$tmp/user_key"
cp "$tmp/user_key.pub" "$tmp/authorized_keys"
chmod 600 "$tmp/authorized_keys"
svnadmin create "$tmp/repo"
svn mkdir --quiet --parents -m "tree" "file://$tmp/repo/a/a1" "file://$tmp/repo/a/a2" "file://$tmp/repo/b"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$tmp/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $tmp/host_key
AuthorizedKeysFile $tmp/authorized_keys
PidFile $tmp/sshd.pid
StrictModes no
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
LogLevel VERBOSE
EOF
# Privilege separation wants its empty folder when sshd runs as root.
[ "$(id -u)" = 0 ] && mkdir -p /run/sshd 2>/dev/null
"$sshd" -f "$tmp/sshd_config" -E "$tmp/sshd.log" 2>"$tmp/sshd.err"
for _ in $(seq 50); do grep -q "Server listening" "$tmp/sshd.log" 2>/dev/null && break; sleep 0.1; done
if ! grep -q "Server listening" "$tmp/sshd.log" 2>/dev/null; then
  echo "SKIP: sshd could not run here: $(cat "$tmp/sshd.err" "$tmp/sshd.log" 2>/dev/null | head -3)"
  exit 77
fi
echo "[127.0.0.1]:$port $(cat "$tmp/host_key.pub")" > "$tmp/known_hosts"
cat > "$tmp/ssh_config" <<EOF
Host qp-test-host
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  UserKnownHostsFile $tmp/known_hosts
  GlobalKnownHostsFile /dev/null
  IdentityFile $tmp/user_key
  IdentitiesOnly yes
EOF
cat > "$tmp/bin/ssh" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$tmp/ssh-runs.log"
exec "$real_ssh" -F "$tmp/ssh_config" "\$@"
EOF
# A graphical askpass: it answers with the passphrase and logs which svn
# command (its parent ssh's parent) and which ssh asked.
cat > "$tmp/askpass" <<EOF
#!/bin/sh
svn_pid=\$(awk '/^PPid:/ { print \$2 }' /proc/\$PPID/status)
printf 'svn: %s | ssh: %s\n' "\$(tr '\0' ' ' < /proc/\$svn_pid/cmdline)" "\$(tr '\0' ' ' < /proc/\$PPID/cmdline)" >> "$tmp/asks.log"
printf '%s\n' "$passphrase"
EOF
chmod +x "$tmp/bin/ssh" "$tmp/askpass"
: > "$tmp/ssh-runs.log"
: > "$tmp/asks.log"
url="svn+ssh://qp-test-host$tmp/repo"
sentence="ssh でサーバーに接続またはログインできませんでした。"

fail() {
  echo "FAIL $1"
  [ -e "$tmp/out" ] && sed 's/^/  out: /' "$tmp/out"
  failures=$((failures + 1))
}
failed_passwords() { grep -c "Failed password" "$tmp/sshd.log"; }
logins() { grep -c "Accepted publickey" "$tmp/sshd.log"; }

# on_terminal NAME COMMANDS: vantel -c COMMANDS on a terminal of its own
# (script), which ssh could read if the run reached it; at most 30 seconds.
on_terminal() {
  local start=$SECONDS
  PATH="$tmp/bin:$PATH" timeout 30 script -qec "$(printf '%q -c %q' "$vantel" "$2")" /dev/null \
    < /dev/null > "$tmp/out" 2>&1
  rc=$?
  elapsed=$((SECONDS - start))
}

# 1. A passphrase key and no agent, on a terminal: the open ends at once,
#    with the tunnel's sentence and ssh's own line in the box, and no password
#    tried at the server.
before=$(failed_passwords)
on_terminal "no agent" "open $url"
if [ "$rc" = 124 ]; then fail "no agent: still waiting after 30 s"
elif [ "$rc" != 1 ] || [ "$elapsed" -gt 10 ]; then fail "no agent: status $rc after $elapsed s (expected 1 within 10 s)"
elif ! grep -qF "$sentence" "$tmp/out"; then fail "no agent: the box does not name the tunnel"
elif ! grep -q "Permission denied (publickey" "$tmp/out"; then fail "no agent: ssh's line is not in the box"
elif [ "$(failed_passwords)" != "$before" ]; then fail "no agent: the server logged a failed password"
else echo "ok   no agent: ends in $elapsed s with the tunnel's sentence and ssh's line"
fi

# 2. A host key nobody confirmed: the same sentence, ssh's line in the box.
cp "$tmp/known_hosts" "$tmp/known_hosts.good"
: > "$tmp/known_hosts"
on_terminal "unknown host key" "open $url"
if [ "$rc" != 1 ] || [ "$elapsed" -gt 10 ] || ! grep -qF "$sentence" "$tmp/out" ||
   ! grep -q "Host key verification failed" "$tmp/out"; then
  fail "unknown host key: status $rc after $elapsed s"
else echo "ok   unknown host key: ends in $elapsed s, ssh's line in the box"
fi
cp "$tmp/known_hosts.good" "$tmp/known_hosts"

# 3. A user's own tunnel (svn+NAME://, no BatchMode of ours) on a terminal:
#    it stays as written, and still nothing reads the terminal.
printf '[tunnels]\nqp = %s -o LogLevel=ERROR --\n' "$tmp/bin/ssh" > "$HOME/.subversion/config"
: > "$tmp/ssh-runs.log"
on_terminal "own tunnel" "open svn+qp://qp-test-host$tmp/repo"
if [ "$rc" != 1 ] || [ "$elapsed" -gt 10 ] || ! grep -qF "$sentence" "$tmp/out"; then
  fail "own tunnel: status $rc after $elapsed s (expected 1 within 10 s, the tunnel's sentence)"
elif grep -q "BatchMode" "$tmp/ssh-runs.log" || ! grep -q "^-o LogLevel=ERROR -- qp-test-host" "$tmp/ssh-runs.log"; then
  fail "own tunnel: not run as the user wrote it: $(head -1 "$tmp/ssh-runs.log")"
else echo "ok   own tunnel: run as written, ends in $elapsed s"
fi
: > "$HOME/.subversion/config"

# steps COMMAND...: one batch on standard input, a pause after each command
# (listing ahead runs in the pauses, as between a person's clicks).
steps() {
  for command in "$@"; do
    echo "$command"
    sleep 1.5
  done | PATH="$tmp/bin:$PATH" DISPLAY=:97 SSH_ASKPASS="$tmp/askpass" timeout 60 "$vantel" > "$tmp/out" 2>&1
  rc=$?
}

# 4. A graphical askpass: the user's own runs may ask; listing ahead (the
#    background runs, which also start ssh) never does, and no run sends a
#    password.
: > "$tmp/ssh-runs.log"
: > "$tmp/asks.log"
before=$(failed_passwords)
steps "open $url" "cd a" "ls"
background=$(grep -c "ProxyCommand=false" "$tmp/ssh-runs.log")
if [ "$rc" != 0 ] || ! grep -q "	a1$" "$tmp/out"; then fail "askpass: status $rc, the folder not listed"
elif [ ! -s "$tmp/asks.log" ]; then fail "askpass: the user's runs never asked"
elif grep -qE "svn checkout|svn\+ssh://[^ ]* [^|]*svn\+ssh://|ProxyCommand=false" "$tmp/asks.log"; then
  # The stand-in's own checkout, a listing ahead (it names several folders),
  # or a background ssh of ours.
  fail "askpass: a run nobody answers asked: $(grep -E "svn checkout|svn\+ssh://[^ ]* [^|]*svn\+ssh://|ProxyCommand=false" "$tmp/asks.log" | head -1)"
elif [ "$background" = 0 ]; then fail "askpass: nothing was listed ahead (no background ssh)"
elif [ "$(failed_passwords)" != "$before" ]; then fail "askpass: the server logged a failed password"
else echo "ok   askpass: $(wc -l < "$tmp/asks.log") questions, all from the user's runs; $background background ssh runs asked nothing"
fi

# 5. A connection ssh shares (ControlPath in ssh's configuration, the master
#    started by the user's own ssh): every run, listing ahead included, rides
#    on it and none logs in.
printf '  ControlMaster auto\n  ControlPath %s/cm-%%C\n  ControlPersist 30\n' "$tmp" >> "$tmp/ssh_config"
DISPLAY=:97 SSH_ASKPASS="$tmp/askpass" SSH_ASKPASS_REQUIRE=force "$real_ssh" -F "$tmp/ssh_config" -fN qp-test-host \
  < /dev/null
: > "$tmp/ssh-runs.log"
before=$(logins)
steps "open $url" "cd a" "cd a1" "up" "up" "cd b"
made=$(($(logins) - before))
if [ "$rc" != 0 ] || [ "$made" != 0 ]; then fail "shared connection: status $rc, $made logins (expected none)"
elif ! grep -q "ProxyCommand=false" "$tmp/ssh-runs.log"; then fail "shared connection: nothing was listed ahead"
else echo "ok   shared connection: no login for an open and five steps"
fi

[ "$failures" = 0 ] || exit 1
