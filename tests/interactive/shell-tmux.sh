#!/usr/bin/env bash
# Drives the interactive shell as a person would, through tmux: keys are
# sent to a pane of fixed size and what the pane shows is read back.
#
#   shell-tmux.sh VANTEL FIXTURES
#
# VANTEL is the stand-in host, FIXTURES the folder with make-sample-repo.sh
# and serve-repo.sh. Every wait is for what the pane shows, bounded by a
# deadline generous enough for a loaded machine; on a failure the pane's last
# picture is printed.
set -euo pipefail

vantel=$1
fixtures=$2
export LC_ALL=C.UTF-8
unset TMUX  # a private server of our own, even when run from inside tmux

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-shell-test.XXXXXX")
socket=qp-shell-test-$$
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  [ -s "$tmp/svnserve.pid" ] && kill "$(cat "$tmp/svnserve.pid")" 2>/dev/null || true
  [ -s "$tmp/locked.pid" ] && kill "$(cat "$tmp/locked.pid")" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

"$fixtures/make-sample-repo.sh" "$tmp" >/dev/null
url=$("$fixtures/serve-repo.sh" "$tmp/repo" "$tmp/svnserve.pid")
wc=$tmp/wc
# A server that wants a login (anonymous access off).
svnadmin create "$tmp/locked"
printf '[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\n' > "$tmp/locked/conf/svnserve.conf"
printf '[users]\nalice = s3cret-Pw\n' > "$tmp/locked/conf/passwd"
locked_url=$("$fixtures/serve-repo.sh" "$tmp/locked" "$tmp/locked.pid")
svn checkout --quiet --non-interactive --config-dir "$tmp/.svn-config" "$url" "$wc"

# Batch mode first: with standard input not a terminal none of the shell's
# drawing appears, only the documented lines.
printf 'run SVNCommit\nrun SVNRepositoryInfo\n' | "$vantel" "$wc" > "$tmp/batch.out"
grep -qxF "$(printf 'prompt\tコミット...\t%s\tsvn commit -m "MSG"\t15\t3' "$wc")" "$tmp/batch.out" ||
  { cat "$tmp/batch.out" >&2; echo "FAIL: batch prompt line" >&2; exit 1; }
grep -qxF "$(printf 'message\tリポジトリの情報\t64')" "$tmp/batch.out" ||
  { cat "$tmp/batch.out" >&2; echo "FAIL: batch message line" >&2; exit 1; }
if grep -q $'\e\|┌\|selected:\|working ' "$tmp/batch.out"; then
  cat "$tmp/batch.out" >&2
  echo "FAIL: the interactive shell's drawing in batch output" >&2
  exit 1
fi

# The demo says at the start and at the end where its sample folder is, and
# that it goes with what was copied into it unless --keep keeps it.
demo=$fixtures/../../scripts/demo.sh
printf 'copy README.txt .\n' | "$demo" --port 0 --vantel "$vantel" >/dev/null 2>"$tmp/demo.err" ||
  { cat "$tmp/demo.err" >&2; echo "FAIL: the demo in batch mode" >&2; exit 1; }
sample=$(sed -n 's/^==> the sample folder \(.*\) goes when the host ends, with whatever you copy into it; scripts\/demo.sh --keep keeps it$/\1/p' "$tmp/demo.err")
{ [ -n "$sample" ] && grep -qxF "==> removed the sample folder $sample (scripts/demo.sh --keep keeps it)" "$tmp/demo.err" &&
  [ ! -e "$sample" ]; } || { cat "$tmp/demo.err" >&2; echo "FAIL: the demo's sample folder, named and gone" >&2; exit 1; }
printf 'copy README.txt .\n' | "$demo" --keep --port 0 --vantel "$vantel" >/dev/null 2>"$tmp/demo.err" ||
  { cat "$tmp/demo.err" >&2; echo "FAIL: the demo with --keep" >&2; exit 1; }
sample=$(sed -n 's/^==> the sample stays in \(.*\)$/\1/p' "$tmp/demo.err")
{ [ -n "$sample" ] && grep -qxF "==> the sample folder $sample stays when the host ends (--keep)" "$tmp/demo.err" &&
  [ -f "$sample/README.txt" ]; } || { cat "$tmp/demo.err" >&2; echo "FAIL: the demo's sample kept by --keep" >&2; exit 1; }
rm -rf "$sample"

# An svn that waits while $tmp/slow exists, to see the spinner; never
# answers while $tmp/stall exists; fails while $tmp/fail exists; and while
# $tmp/slowcat exists writes a file's first 64 KiB, then the rest once
# $tmp/slowcat is gone; while $tmp/slowexport exists an export, once written,
# waits before it ends. The test removes slow, slowcat and slowexport when it has seen
# what they are for, so no pause has to outlast a loaded machine; each wait
# ends after a minute all the same. It refuses to list ahead (a run that
# must not ask), so that each step below runs its own listing.
mkdir "$tmp/bin"
cat > "$tmp/bin/svn" <<EOF
#!/bin/sh
[ "\$1" = ls ] && case " \$* " in *" --non-interactive "*) exit 1 ;; esac
while_exists() { n=0; while [ -e "\$1" ] && [ \$n -lt 600 ]; do sleep 0.1; n=\$((n + 1)); done; }
[ -e "$tmp/stall" ] && exec sleep 60
while_exists "$tmp/slow"
[ -e "$tmp/fail" ] && { echo "svn: E155007: the test says no" >&2; exit 1; }
if [ -e "$tmp/slowcat" ]; then
  case " \$* " in
    *" cat "*) $(command -v svn) "\$@" | { dd bs=65536 count=1 iflag=fullblock status=none; while_exists "$tmp/slowcat"; cat; }; exit 0 ;;
  esac
fi
if [ -e "$tmp/slowexport" ] && [ "\$1" = export ]; then
  $(command -v svn) "\$@" || exit
  while_exists "$tmp/slowexport"
  exit 0
fi
exec $(command -v svn) "\$@"
EOF
chmod +x "$tmp/bin/svn"

# A history from an older shell that kept a password: it goes at the start.
history=$tmp/home/.local/state/vantel/history
mkdir -p "$(dirname "$history")"
printf 'login bob old-Secret\nls\n' > "$history"

# A private server, a fixed size, no user settings, local time in UTC.
session="env -i PATH='$tmp/bin:$PATH' HOME='$tmp/home' TERM=xterm-256color LC_ALL=C.UTF-8 TZ=UTC INPUTRC=/dev/null \
   '$vantel' '$wc'; echo \"[vantel ended: \$?]\"; sleep 30"
tmux_ new-session -d -x 110 -y 45 "$session"

screen_() { tmux_ capture-pane -p "$@"; }

fail() {
  echo "FAIL: $*" >&2
  echo "----- the pane -----" >&2
  screen_ >&2 || true
  echo "--------------------" >&2
  exit 1
}

# Whether grep -q with the arguments given finds a line of the pane's picture
# (with -e first: the picture with its colours and attributes). The picture
# is read whole before it is searched: grep -q leaves at its first match,
# and under pipefail a tmux still writing into the pipe it left would fail
# the check by chance.
pane_has() {
  local capture=() picture
  [ "$1" = -e ] && { capture=(-e); shift; }
  picture=$(screen_ "${capture[@]}") || fail "tmux cannot show the pane"
  grep -q "$@" <<<"$picture"
}

# How long a wait for the pane may take: a loaded machine with two cores
# can be slow, and a failure costs this once.
wait_s=60

# Waits until grep with the arguments after the first finds a line of the
# pane; fails with the first argument when the deadline passes.
wait_until() {
  local why=$1 until=$((SECONDS + wait_s))
  shift
  until pane_has "$@"; do
    [ "$SECONDS" -lt "$until" ] || fail "$why"
    sleep 0.1
  done
}

# Waits until the pane shows TEXT.
wait_for() { wait_until "the pane never showed: $1" -F -- "$1"; }

# Waits until a line of the pane is exactly LINE.
wait_for_line() { wait_until "the pane never showed the line: $1" -xF -- "$1"; }

# Waits until the pane no longer shows TEXT.
wait_gone() {
  local until=$((SECONDS + wait_s))
  while pane_has -F -- "$1"; do
    [ "$SECONDS" -lt "$until" ] || fail "the pane kept showing: $1"
    sleep 0.1
  done
}

# Types TEXT as it stands (tmux would read "up" as the arrow key's name).
type_() { tmux_ send-keys -l -- "$1"; }
# Types a command and Enter.
enter() {
  type_ "$1"
  tmux_ send-keys Enter
}

shows() { pane_has -F -- "$1" || fail "the pane does not show: $1"; }

# A fresh screen (readline's clear-screen) before each step, so what it
# waits for is what this step printed.
step() {
  tmux_ send-keys C-l
  wait_gone "$last_prompt_line"
  sleep 0.05
}

# Open the working copy: the prompt says where the pane is.
wait_for "vantel $wc >"
last_prompt_line="Type help for the commands"

# Ctrl-C during a first open that stalls: the spinner says how to cancel,
# the open is cancelled and the pane stays where it was.
touch "$tmp/stall"
enter "open $url"
wait_for "Ctrl-C cancels"
tmux_ send-keys C-c
wait_for "vantel: open: cancelled"
rm "$tmp/stall"
enter "pwd"
wait_for_line "$wc"
last_prompt_line="vantel: open: cancelled"
step

# A first open that needs a login asks for the user (echoed) and the
# password (not echoed); Ctrl-C there cancels the open.
enter "open $locked_url"
wait_for "User for ${locked_url}:"
type_ "alice"
tmux_ send-keys Enter
wait_for "Password:"
type_ "s3cret-Pw"
sleep 0.3
pane_has -F "s3cret-Pw" && fail "the password was echoed"
shows "alice"
tmux_ send-keys C-c
# The module's prompt was cancelled: its box says the login did not happen
# (the module takes a cancelled prompt for a failed login), and the command
# says only that it was cancelled.
wait_for "ログインできませんでした。"
tmux_ send-keys Enter
wait_for_line "vantel: open: cancelled"
pane_has -F "s3cret-Pw" && fail "the password was echoed"
enter "pwd"
wait_for_line "$wc"
last_prompt_line="Password:"
step

# Esc at the password cancels the login: the open fails with svn's words.
enter "open $locked_url"
wait_for "User for ${locked_url}:"
type_ "alice"
tmux_ send-keys Enter
wait_for "Password:"
type_ "not-this"
tmux_ send-keys Escape
wait_for "(login cancelled)"
# The module's Japanese box says why, not words about a checkout.
wait_for "ログインできませんでした。"
tmux_ send-keys Enter
wait_for "vantel: open: cannot list $locked_url"
pane_has -F "check out" && fail "the failed login speaks of a checkout"
enter "pwd"
wait_for_line "$wc"
last_prompt_line="(login cancelled)"
step

# A line with a password is kept in no history: the arrow key skips it.
# Up only once the line has run and the next prompt stands alone. The
# typed line leaves the screen, and the next login prompt takes it.
type_ "login alice s3cret-Pw"
wait_for "vantel $wc > login alice s3cret-Pw"
tmux_ send-keys Enter
wait_for "login held for the next login prompt"
pane_has -F "s3cret-Pw" && fail "the held password stays on the screen"
tmux_ send-keys Up
wait_for "vantel $wc > pwd"
tmux_ send-keys C-u
wait_gone "vantel $wc > pwd"
enter "open $locked_url"
wait_for "using the held login of alice"
wait_for "vantel $locked_url >"
enter "open '$wc'"
wait_for_line "vantel $wc >"


# The listing: aligned columns, human sizes, directories marked.
enter "ls"
wait_for "folders, 1 file (95 B)"
for entry in ".svn/" "docs/" "src/" "データ/" "画像/" "空のフォルダ/" "README.txt"; do
  shows "  $entry"
done
shows "95 B  "
# Every entry's time starts in the same column, whatever the names' widths.
columns=$(screen_ | grep -E '[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}  ' |
  awk '{ print index($0, substr($0, match($0, /[0-9]{4}-[0-9][0-9]-/))) }' | sort -u | wc -l)
[ "$columns" -eq 1 ] || fail "the listing's time column is not aligned"

# copy says what it wrote; a mistyped command names the nearest one.
last_prompt_line="6 folders, 1 file"
step
mkdir "$tmp/copies"
enter "copy README.txt '$tmp/copies'"
wait_for "wrote $tmp/copies/README.txt (95 B)"
enter "sl"
wait_for "unknown command: sl (did you mean ls?)"
enter "cp"
wait_for "unknown command: cp (did you mean copy?)"
enter "dir"
wait_for "unknown command: dir (did you mean ls?)"

# "~" is the home folder where a command takes a local folder.
last_prompt_line="did you mean ls?"
step
enter "copy README.txt ~"
wait_for "wrote $tmp/home/README.txt (95 B)"
mkdir "$tmp/home/got"
enter "copy README.txt ~/got"
wait_for "wrote $tmp/home/got/README.txt (95 B)"
# Over a file of that name: the shell says it replaced it.
enter "copy README.txt ~/got"
wait_for "replaced $tmp/home/got/README.txt (95 B)"

# A local pane's cd takes absolute and relative local paths.
last_prompt_line="wrote $tmp/home/got/README.txt"
step
enter "cd /"
wait_for "vantel / >"
enter "cd $wc/docs"
wait_for "vantel $wc/docs >"
enter "cd ../.."
wait_for "vantel $tmp >"
enter "cd ~/got"
wait_for "vantel ~/got >"
enter "open '$wc'"
wait_for "vantel $wc >"

# Go to the repository, completing the command's identifier with Tab.
last_prompt_line="did you mean ls?"
step
type_ "run SVNTo"
tmux_ send-keys Tab
wait_for "run SVNToRepository"
tmux_ send-keys Enter
wait_for "vantel $url >"
wait_for_line "done"
enter "ls"
wait_for "5 folders, 1 file (95 B)"
shows "REV"
pane_has -E '95 B +4 +2026-05-08 [0-9:]+  README\.txt' || fail "README.txt's row"
pane_has -E -- '- +1 +2026-01-15 [0-9:]+  空のフォルダ/' || fail "空のフォルダ's row"
# Folders first, as a local pane lists (svn lists README.txt before them).
[ "$(screen_ | grep -nE '  (README\.txt|空のフォルダ/)$' | cut -d: -f2- | sed 's/.*  //' | tr '\n' ' ')" = "空のフォルダ/ README.txt " ] ||
  fail "the repository's folders are not listed first"

# A command that is disabled here says why and runs nothing; identifiers
# match in any case, and a near one is suggested.
enter "run svncommit"
wait_for "SVNCommit is disabled: a repository is not a working copy"
pane_has "コミット" && fail "the disabled command ran"
enter "run svntorepositry"
wait_for "vantel: run: no command svntorepositry (did you mean SVNToRepository?)"
# cd / in a repository pane says that it stays.
enter "cd /"
wait_for "vantel: cd: the pane shows a repository and stays there: / would be a local folder (open / shows it)"

# The disabled markers of actions line up, whatever the descriptions' widths.
last_prompt_line="vantel: cd: the pane shows a repository"
step
enter "actions"
wait_for "SVNStatus"
[ "$(screen_ | grep -cF "(disabled)")" -eq 11 ] || fail "not every command is marked disabled"
columns=$(screen_ | python3 -c 'import sys, unicodedata as u
print(len({sum(2 if u.east_asian_width(c) in "WF" else 1 for c in l[:l.index("(disabled)")]) for l in sys.stdin if "(disabled)" in l}))')
[ "$columns" -eq 1 ] || fail "the (disabled) markers start in $columns columns"

# Step into a directory (its Japanese name completed) and back.
last_prompt_line="5 folders, 1 file"
step
type_ "cd デ"
tmux_ send-keys Tab
wait_for "cd データ"
tmux_ send-keys Enter
wait_for "vantel $url/データ >"
enter "ls"
wait_for "0 folders, 1 file (37 B)"
shows "売上 2026.csv"

# View a file whose name has a blank: completion quotes it.
last_prompt_line="0 folders, 1 file"
step
type_ 'cat 売'
tmux_ send-keys Tab
wait_for 'cat "売上 2026.csv"'
tmux_ send-keys Enter
wait_for "3月,143"
shows "月,売上"

enter "up"
wait_for "vantel $url >"

# A path of steps is all or nothing: one that fails leaves the pane where it
# was, not at the folder in between.
enter "cd データ/nothing-here"
wait_for "vantel: cd: no entry named 'nothing-here'"
enter "pwd"
wait_for_line "$url"
enter "cd データ/../画像"
wait_for "vantel $url/画像 >"
enter "up"
wait_for_line "vantel $url >"

# Ctrl-C during the plug-in's listing that stalls: cancelled, and the pane
# stays where it was.
last_prompt_line="3月,143"
step
touch "$tmp/stall"
enter "cd docs"
wait_for "Ctrl-C cancels"
tmux_ send-keys C-c
wait_for "vantel: cd: cancelled"
rm "$tmp/stall"
enter "pwd"
wait_for_line "$url"

# The spinner, while a slow listing keeps the busy pointer up; cleared after.
last_prompt_line="vantel: cd: cancelled"
step
touch "$tmp/slow"
enter "cd docs"
wait_until "the pane never showed the spinner's line" -E '[⠋⠙⠹⠸⠼⠴⠦⠧⠇⠏] working [0-9]+\.[0-9]s'
rm "$tmp/slow"
wait_for "vantel $url/docs >"
wait_gone "working"

# A long copy shows in the spinner how far it has come, against the size.
touch "$tmp/slowcat"
enter "copy manual.txt '$tmp/copies'"
wait_for "64 KiB of 137 KiB (46%)"
rm "$tmp/slowcat"
wait_for "wrote $tmp/copies/manual.txt (137 KiB)"
cmp -s "$tmp/copies/manual.txt" <(svn cat --non-interactive --config-dir "$tmp/.svn-config" "$url/docs/manual.txt") ||
  fail "the slow copy is not the file"

# A folder copies out whole; meanwhile the spinner shows the bytes written.
enter "up"
wait_for "vantel $url >"
touch "$tmp/slowexport"
enter "copy docs '$tmp/copies'"
wait_until "the spinner never showed the folder's bytes" -E '[⠋⠙⠹⠸⠼⠴⠦⠧⠇⠏] working [0-9]+\.[0-9]s · 137 KiB · '
rm "$tmp/slowexport"
wait_for "wrote $tmp/copies/docs/ (137 KiB)"
cmp -s "$tmp/copies/docs/manual.txt" "$tmp/copies/manual.txt" || fail "the folder's copy is not the file"
enter "cd docs"
wait_for "vantel $url/docs >"

# Back to the working copy, a change to commit, and the commit line.
enter "open '$wc'"
wait_for "vantel $wc >"
printf 'A line added by the test.\n' >> "$wc/README.txt"
last_prompt_line="vantel $url/docs >"
step

# The move line repeats the selected name and selects the copy, the new name.
enter "select README.txt; run SVNMove"
wait_for 'selected: "README.txt" (typing replaces it)'
wait_for '$ svn move README.txt README.txt'
pane_has -e -F $'README.txt \e[7mREADME.txt' || fail "the second name is not shown selected"
type_ "読んでね.txt"
wait_for '$ svn move README.txt 読んでね.txt'
tmux_ send-keys Enter
wait_for "D         README.txt"
shows "A         読んでね.txt"

last_prompt_line="D         README.txt"
step
enter "run SVNCommit"
wait_for 'selected: "MSG" (typing replaces it)'
shows "folder: $wc"
shows "コミット..."
wait_for '$ svn commit -m "MSG"'
# MSG is drawn selected (reverse video) in the edited line.
pane_has -e -F $'"\e[7mMSG' || fail "MSG is not shown selected"
type_ "見本を更新"
wait_for '$ svn commit -m "見本を更新"'
tmux_ send-keys Enter
wait_for "Committed revision 6."
# The prompted line's own exit status, not only that the line was offered.
wait_for_line "done (exit status 0)"
# Read whole first (see pane_has): svn may still be writing when grep has found it.
log=$(svn log --non-interactive --config-dir "$tmp/.svn-config" -r 6 "$url") || fail "svn log of revision 6"
grep -qF "見本を更新" <<<"$log" || fail "the repository has no revision 6 with the typed message"

# Escape cancels a prompted line without running it.
last_prompt_line="Committed revision 6."
step
enter "run svndiff"
wait_for '$ svn diff'
tmux_ send-keys Escape
wait_for_line "cancelled"
shows '$ svn diff'

# Ctrl-C drops the line being typed, and the host carries on. The line is
# on the pane first: the terminal throws away input not yet read at Ctrl-C.
type_ "cat README"
wait_for "vantel $wc > cat README"
tmux_ send-keys C-c
wait_for "cat README^C"
enter "pwd"
wait_for_line "$wc"

# Repository statistics in a framed box, dismissed with Enter.
last_prompt_line="cat README^C"
step
enter "run SVNRepositoryInfo"
wait_for "[ OK ]"
shows "┌─ (i) リポジトリの情報"
shows "URL: $url"
pane_has -E '│ +Files: 8 +│' || fail "the box's file count"
pane_has -E '│ +Directories: 6 +│' || fail "the box's directory count"
shows "└──"
# The box waits for its OK: nothing comes after it yet.
sleep 0.3
pane_has -F "result" && fail "the box did not wait for Enter"
tmux_ send-keys Enter
wait_for_line "done"

# A command that fails says why in the module's warning box, then says so.
last_prompt_line="Total Size"
step
touch "$tmp/fail"
enter "run SVNRepositoryInfo"
wait_for "[ OK ]"
shows "┌─ (!) Quillpost"
shows "svn: E155007: the test says no"
tmux_ send-keys Enter
wait_for_line "failed"
rm "$tmp/fail"

# Binary content is not written to the terminal; batch output is unchanged.
printf '\211PNG\r\n\032\n\000\000\033[2J' > "$tmp/blob.bin"
svn import --quiet --non-interactive --config-dir "$tmp/.svn-config" -m "a blob" "$tmp/blob.bin" "$url/blob.bin"
last_prompt_line="failed"
step
enter "open $url"
wait_for "vantel $url >"
enter "refresh"  # a listing kept from a moment ago does not know the blob yet
enter "cat blob.bin"
wait_for "blob.bin holds binary content (14 B), not shown here: copy blob.bin FOLDER writes it to a file"
"$vantel" -c "open $url; cat blob.bin" > "$tmp/blob.out" 2>"$tmp/blob.err" || fail "batch cat: $(cat "$tmp/blob.err")"
cmp -s "$tmp/blob.out" "$tmp/blob.bin" || fail "batch cat changed the bytes"

# Leaving ends the host; the history stays for the next session.
enter "quit"
wait_for "[vantel ended: 0]"
grep -qxF "run SVNRepositoryInfo" "$history" || fail "the history file does not hold the session's commands"
grep -q "login\|s3cret-Pw\|old-Secret" "$history" && fail "the history file holds a password"

# A new session recalls the last one's commands; SIGTERM ends it with 143.
tmux_ respawn-pane -k "$session"
wait_for "vantel $wc >"
tmux_ send-keys Up
wait_for "vantel $wc > quit"
shell_pid=$(pgrep -P "$(tmux_ display-message -p '#{pane_pid}')" | head -1)
[ -n "$shell_pid" ] || fail "no shell process in the pane"
kill -TERM "$shell_pid"
wait_for "[vantel ended: 143]"
echo "interactive shell: all steps passed"
