#!/usr/bin/env bash
# The plug-in under the stand-in host against the real Windows svn client,
# under Wine: vantel.exe in batch mode, svn.exe on PATH, a Linux svnserve on
# 127.0.0.1 serving repositories made here (make-repos.sh). Every row runs
# under an English (code page 1252) and a Japanese (932) Wine locale, with
# TZ=Asia/Tokyo.
#
#   real-client.sh VANTEL SVN_DIR FIXTURES DOUBLE_SVN RUNNER...
#
# VANTEL is vantel.exe with the plug-in beside it, SVN_DIR the folder of the
# real svn.exe, FIXTURES tests/fixtures (serve-repo.sh), DOUBLE_SVN the svn
# double (a stranger's svn.exe to plant), RUNNER the Wine wrapper. The rows
# hold for the English client and for the translated one, which speaks
# Japanese under the Japanese locale: no row matches an English label of svn.
#
# A row marked "xfail REASON" fails today for REASON: it counts as passed
# while it fails and FAILS the run once it passes, so that it is flipped to a
# plain row and cannot pass unnoticed.
set -uo pipefail
vantel=$1
svn_dir=$2
fixtures=$3
double_svn=$4
shift 4
runner=("$@")

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qp-real-client.XXXXXX")
cleanup() {
  [ -s "$tmp/svnserve.pid" ] && kill "$(cat "$tmp/svnserve.pid")" 2>/dev/null
  [ -s "$tmp/svnserve-gone.pid" ] && kill "$(cat "$tmp/svnserve-gone.pid")" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export TZ=Asia/Tokyo

winpath() { printf 'Z:%s' "${1//\//\\}"; }  # a Linux path as Wine names it

bash "$here/make-repos.sh" "$tmp" >/dev/null || { echo "FAIL: the repositories could not be made"; exit 1; }
root=$("$fixtures/serve-repo.sh" "$tmp/repos" "$tmp/svnserve.pid") || { echo "FAIL: no svnserve"; exit 1; }
trunk="$root/open/trunk"

# svn.exe keeps its configuration and remembered logins under the prefix's
# APPDATA: this test's prefix is its own, and each locale starts without one.
export WINEPREFIX="${QP_WINEPREFIX:-${TMPDIR:-/tmp}/quillpost-wine-$(id -u)}"
forget_svn_config() { rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Subversion; }

# A working copy of the trunk, made by the Windows client itself.
LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 WINEPATH="$(winpath "$svn_dir")" \
  "${runner[@]}" "$svn_dir/svn.exe" checkout -q "$trunk" "$(winpath "$tmp/wc")" >"$tmp/checkout.log" 2>&1 ||
  { echo "FAIL: svn.exe could not check out $trunk"; cat "$tmp/checkout.log"; exit 1; }
wc_folder=$(winpath "$tmp/wc")

# A working copy 290 units deep (as Windows names it): past the length of a
# current folder. Checked out short, then moved there.
LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 WINEPATH="$(winpath "$svn_dir")" \
  "${runner[@]}" "$svn_dir/svn.exe" checkout -q "$trunk" "$(winpath "$tmp/wc-short")" >"$tmp/checkout.log" 2>&1 ||
  { echo "FAIL: svn.exe could not check out $trunk"; cat "$tmp/checkout.log"; exit 1; }
wc_long_path="$tmp/wc-long"
while [ $(( ${#wc_long_path} + 2 )) -lt 290 ]; do
  left=$(( 290 - 2 - ${#wc_long_path} - 1 ))
  wc_long_path="$wc_long_path/$(head -c $(( left > 60 ? 60 : left )) /dev/zero | tr '\0' d)"
done
mkdir -p "$(dirname "$wc_long_path")" && mv "$tmp/wc-short" "$wc_long_path"
wc_long=$(winpath "$wc_long_path")

# A working copy whose server has stopped: checked out from a second server
# on the same repositories, which then ends.
root_gone=$("$fixtures/serve-repo.sh" "$tmp/repos" "$tmp/svnserve-gone.pid") || { echo "FAIL: no second svnserve"; exit 1; }
LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 WINEPATH="$(winpath "$svn_dir")" \
  "${runner[@]}" "$svn_dir/svn.exe" checkout -q "$root_gone/open/trunk" "$(winpath "$tmp/wc-gone")" >"$tmp/checkout.log" 2>&1 ||
  { echo "FAIL: svn.exe could not check out $root_gone/open/trunk"; cat "$tmp/checkout.log"; exit 1; }
kill "$(cat "$tmp/svnserve-gone.pid")"
wc_gone=$(winpath "$tmp/wc-gone")

# The host, the plug-in and svn.exe in one folder; and a folder holding a
# stranger's svn.exe (the double, which answers nothing) to run from.
mkdir -p "$tmp/portable" "$tmp/planted"
cp "$vantel" "$(dirname "$vantel")/quillpost.dll" "$svn_dir/svn.exe" "$tmp/portable/"
cp "$double_svn" "$tmp/planted/svn.exe"

. "$(dirname "${BASH_SOURCE[0]}")/rows.sh"

# vantel LOCALE [folder] < commands: one batch run of the stand-in; its
# standard output in $out, its standard error in $err. The svn client is
# found on PATH (Wine's WINEPATH comes first).
vantel() {
  local locale=$1
  shift
  LANG=$locale LC_ALL=$locale WINEPATH="$(winpath "$svn_dir")" \
    "${runner[@]}" "$vantel" "$@" >"$tmp/out" 2>"$tmp/err"
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

# A line "LABEL: VALUE" with any label: svn's labels are in the client's
# language, which the plug-in passes on as it stands.
has_value() { awk -v v=": $1" 'length($0) > length(v) && substr($0, length($0) - length(v) + 1) == v { f = 1 } END { exit !f }' <<<"$out"; }

# Rows that fail today, and until what. Each is a row key as rows() names
# it, with the code page it fails under (* for both). None does: the listing
# is read from svn ls --xml, whose names no code page changes.
expect_of() {  # code-page row-key: "pass" or "xfail REASON"
  case "$1:$2" in
    *) echo pass ;;
  esac
}

# The rows of one locale. Japanese (932) reads svn's names through its code
# page; English (1252) cannot hold Japanese at all.
rows() {
  local loc=$1 cp=$2 name line expect
  forget_svn_config

  # Browse: every entry of the trunk with its size, revision, time and name.
  vantel "$loc" -c "open $trunk; pwd; ls"
  row "$cp" "open lists the trunk" pass "$(has_line "$trunk"; echo $?)"
  while IFS= read -r line; do
    name=${line##*$'\t'}
    row "$cp" "ls shows $name as in the repository" "$(expect_of "$cp" "ls $name")" "$(has_line "$line"; echo $?)"
  done <"$tmp/expected.tsv"

  # Into the Japanese folder and back.
  vantel "$loc" -c "open $trunk; cd 日本語フォルダ; ls; up; pwd"
  row "$cp" "cd into 日本語フォルダ lists its file" "$(expect_of "$cp" "cd 日本語フォルダ")" \
    "$(has_line "$(printf -- '-\t13\t2\t2020-07-08T09:10:00Z\t中の文書.txt')"; echo $?)"

  # View and copy: the bytes of each file, as svn cat gives them.
  for name in readme.txt café.txt 絵文字😀.txt; do
    expect=$(expect_of "$cp" "view $name")
    vantel "$loc" -c "open $trunk; cat $name"
    row "$cp" "cat $name gives its bytes" "$expect" "$([ "$out" == "$(cat "$tmp/files/$(file_of "$name")")" ]; echo $?)"
    rm -rf "$tmp/copies"
    mkdir -p "$tmp/copies"
    vantel "$loc" -c "open $trunk; copy $name '$(winpath "$tmp/copies")'"
    row "$cp" "copy $name writes its bytes" "$expect" "$(cmp -s "$tmp/copies/$name" "$tmp/files/$(file_of "$name")"; echo $?)"
  done

  # A working copy: go to its repository, its statistics, the five prompts.
  vantel "$loc" -c "run SVNToRepository; pwd; count" "$wc_folder"
  row "$cp" "go to the repository from the working copy" pass "$([ "$out" = "$(printf 'result\ttrue\n%s\n4' "$trunk")" ]; echo $?)"
  vantel "$loc" -c "run SVNRepositoryInfo" "$wc_folder"
  row "$cp" "statistics show svn info and the figures" pass "$(has_value "$trunk" && has_value alice &&
    grep -qzF "$(printf 'Files: 4\nDirectories: 1\nTotal Size: 44\nend\nresult\ttrue')" <<<"$out"; echo $?)"
  # svn writes its info in the ANSI code page: under 932 the Japanese author
  # of a subfolder reads back as it is.
  vantel "$loc" -c "run SVNRepositoryInfo" "$wc_folder\\日本語フォルダ"
  row "$cp" "statistics of 日本語フォルダ" pass "$(grep -qzF "$(printf 'Files: 1\nDirectories: 0\nTotal Size: 13\nend')" <<<"$out"; echo $?)"
  if [ "$cp" = 932 ]; then
    row "$cp" "statistics name the Japanese author" pass "$(has_value 山田太郎左衛門; echo $?)"
  fi
  vantel "$loc" -c "select café.txt; run SVNCommit; run SVNDiff; run SVNAdd; run SVNMove; run SVNDelete" "$wc_folder"
  # Code page 932 has no é: svn.exe gets the short name, which it reads as café.txt.
  if [ "$cp" = 932 ]; then
    name=$(sed -n '1s/.*svn commit -m "MSG" \([^	]*\)	.*/\1/p' <<<"$out")
    row "$cp" "the five prompt lines name café.txt by its short name" pass "$(grep -qE '^[A-Z0-9_]{1,7}~[A-Z0-9_~]{1,7}\.TXT$' <<<"$name" &&
      [ "$out" = "$(prompts "$wc_folder" "$name")" ]; echo $?)"
  else
    row "$cp" "the five prompt lines name café.txt" pass "$([ "$out" = "$(prompts "$wc_folder" café.txt)" ]; echo $?)"
  fi
  # Too long to be svn's current folder: the folder is svn's argument, so svn
  # runs and says what it found instead of a start failure. svn.exe itself
  # cannot resolve a path that long (E000038), so go-to fails there for now.
  vantel "$loc" -c "run SVNToRepository; pwd; count" "$wc_long"
  row "$cp" "go to from a ${#wc_long}-unit working copy starts svn on it" pass "$(! grep -q "見つかりません" <<<"$out" &&
    grep -q "^svn: E" <<<"$out"; echo $?)"
  row "$cp" "go to the repository from a ${#wc_long}-unit working copy" \
    "xfail svn.exe 1.14.2 cannot resolve the case of a path past MAX_PATH (E000038)" \
    "$([ "$out" = "$(printf 'result\ttrue\n%s\n4' "$trunk")" ]; echo $?)"

  # Logins: svnserve wants alice's password. At the first open the stand-in's
  # own checkout asks (with svn.exe alone there is no svnadmin for a scratch
  # working copy that would let the plug-in ask); later the plug-in asks
  # through the system's dialog.
  vantel "$loc" -c "login alice s3cret-Pw; open $root/private/trunk; pwd; count"
  row "$cp" "a login at the first open opens the private repository" pass "$(logged_in "$root/private/trunk"; echo $?)"
  forget_svn_config
  vantel "$loc" -c "login alice s3cret-Pw; open $trunk; open $root/private/trunk; pwd; count"
  row "$cp" "the plug-in's login opens the private repository" pass "$(logged_in "$root/private/trunk"; echo $?)"
  forget_svn_config
  vantel "$loc" -c "open $trunk; open $root/private/trunk; pwd"
  row "$cp" "no login leaves the private repository closed" pass "$(! has_line "$root/private/trunk" &&
    grep -q "^login	svn://127.0.0.1:" <<<"$out" && [ -n "$err" ]; echo $?)"

  # A URL with Japanese characters, opened through the plug-in: svn reads
  # its arguments in the ANSI code page, which under 1252 has no Japanese.
  vantel "$loc" -c "open $trunk; open $trunk/日本語フォルダ; pwd; count"
  row "$cp" "a Japanese URL opens" pass "$([ "$(tail -1 <<<"$out")" = 1 ]; echo $?)"

  # A portable setup: svn.exe beside the host and not on PATH.
  WINEPATH= LANG=$loc LC_ALL=$loc "${runner[@]}" "$tmp/portable/vantel.exe" -c "open $trunk; count" >"$tmp/out" 2>"$tmp/err"
  out=$(cat "$tmp/out") err=$(cat "$tmp/err")
  row "$cp" "svn.exe beside the host is found" pass "$([ "$out" = 4 ]; echo $?)"

  # A stranger's svn.exe in the current folder is never run.
  (cd "$tmp/planted" && vantel "$loc" -c "open $trunk; count")
  out=$(cat "$tmp/out") err=$(cat "$tmp/err")
  row "$cp" "an svn.exe in the current folder is not run" pass "$([ "$out" = 4 ]; echo $?)"

  # Failures say why in one warning box: the cause's sentence, then the
  # client's own lines, with the codes the Windows client writes.
  vantel "$loc" -c "open $trunk; open $trunk/no-such-folder"
  row "$cp" "a missing folder says it was moved or deleted" pass "$(says_why "リポジトリにこのパスがありません。" "svn: warning: W160013:" &&
    grep -q "cannot list $trunk/no-such-folder: svn: warning: W160013:" <<<"$err"; echo $?)"
  vantel "$loc" -c "run SVNRepositoryInfo" "$wc_gone"
  row "$cp" "statistics of a stopped server say it cannot connect" pass "$(says_why "サーバーに接続できませんでした。" "svn: E730061:" &&
    has_line "result	false"; echo $?)"
  vantel "$loc" -c "run SVNToRepository; pwd; listed" "$wc_gone"
  # The command answers false and the pane stays on the working copy.
  row "$cp" "go to the repository of a stopped server says why and stays on the working copy" pass "$(says_why "サーバーに接続できませんでした。" "svn: E730061:" &&
    has_line "result	false" && has_line "$wc_gone" && has_line "true"; echo $?)"
  WINEPATH= LANG=$loc LC_ALL=$loc "${runner[@]}" "$vantel" -c "run SVNRepositoryInfo" "$wc_folder" >"$tmp/out" 2>"$tmp/err"
  out=$(cat "$tmp/out") err=$(cat "$tmp/err")
  row "$cp" "no svn.exe says where it was looked for" pass "$(says_why "svn.exe を起動できませんでした。Vantel のフォルダーと環境変数 PATH" ""; echo $?)"
}

# The run showed exactly one box with the warning icon, whose first line
# begins with SENTENCE and which holds a line beginning with CODE (none when
# empty).
says_why() {
  local first
  first=$(sed -n '/^message	Quillpost	48$/{n;p;q}' <<<"$out")
  [ "$(grep -c "^message	" <<<"$out")" = 1 ] && [[ $first == "$1"* ]] && { [ -z "$2" ] || grep -q "^$2" <<<"$out"; }
}

# The run shows a login prompt and ends in the repository at URL with its one file.
logged_in() {
  has_line "$1" && [ "$(tail -1 <<<"$out")" = 1 ] && grep -q "^login	svn://127.0.0.1:" <<<"$out"
}

# The batch output of the five prompt commands with café.txt selected in the
# working copy FOLDER: caption, folder, line, selection start and length.
prompts() {  # folder name: the five lines for the one name
  local w=$1 n=$2
  cat <<EOS
prompt	コミット...	$w	svn commit -m "MSG" $n	15	3
result	true
prompt	差分...	$w	svn diff $n 	$((10 + ${#n}))	0
result	true
prompt	追加...	$w	svn add $n 	$((9 + ${#n}))	0
result	true
prompt	移動...	$w	svn move $n $n	$((10 + ${#n}))	${#n}
result	true
prompt	削除...	$w	svn delete $n 	$((12 + ${#n}))	0
result	true
EOS
}

file_of() {  # the fixture file behind an entry name
  case "$1" in
    readme.txt) echo readme ;;
    café.txt) echo cafe ;;
    絵文字😀.txt) echo emoji ;;
  esac
}

rows en_US.UTF-8 1252
rows ja_JP.UTF-8 932

rows_summary
