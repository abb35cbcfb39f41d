#!/usr/bin/env bash
# Makes the real-client tests' repositories with the Linux tools, in FOLDER:
#   FOLDER/repos/open     anonymous read; Japanese, accented and emoji names,
#                         Japanese authors, dates old and recent
#   FOLDER/repos/private  only alice with her password
# and writes FOLDER/expected.tsv: per entry of open/trunk the line the
# stand-in's `ls` prints for it (KIND SIZE REVISION TIME NAME, TIME in UTC).
#
#   make-repos.sh FOLDER
set -euo pipefail
dir=$1
export LC_ALL=C.UTF-8
repos="$dir/repos"
mkdir -p "$repos" "$dir/files"
svnadmin create "$repos/open"
svnadmin create "$repos/private"
open="file://$repos/open"
cfg="$dir/svn-config"

# One commit per call, as Author, dated Date (svn:date set afterwards: the
# repository runs no hook for svnadmin setrevprop).
commit() {  # author date svnmucc-actions...
  local author=$1 date=$2
  shift 2
  svnmucc --config-dir "$cfg" -U "$open" --username "$author" -m "by $author" "$@"
  local rev
  rev=$(svnlook youngest "$repos/open")
  printf '%s' "$date" >"$dir/files/date"
  svnadmin setrevprop "$repos/open" -r "$rev" svn:date "$dir/files/date"
}
file() {  # name bytes: a file under files/ with these bytes, for svnmucc put
  printf '%b' "$2" >"$dir/files/$1"
  echo "$dir/files/$1"
}

# Recent dates lie within the last six months, on whole minutes (the verbose
# listing shows minutes); old ones years back, with a time of day.
recent1=$(date -u -d '3 days ago' +%Y-%m-%dT%H:%M:00.000000Z)
recent2=$(date -u -d '1 day ago' +%Y-%m-%dT%H:%M:00.000000Z)
old1=2019-03-04T05:06:00.000000Z
old2=2020-07-08T09:10:00.000000Z
old3=2021-01-02T22:33:00.000000Z

commit alice "$old1" mkdir trunk
commit 山田太郎左衛門 "$old2" mkdir trunk/日本語フォルダ \
  put "$(file inner '中身です\n')" trunk/日本語フォルダ/中の文書.txt
commit José "$old3" put "$(file cafe 'café au lait\n')" trunk/café.txt
commit 佐藤 "$recent1" put "$(file emoji '😀 emoji\n')" "trunk/絵文字😀.txt"
commit alice "$recent2" put "$(file readme 'hello\n')" trunk/readme.txt

svn mkdir --config-dir "$cfg" -q -m trunk "file://$repos/private/trunk"
svnmucc --config-dir "$cfg" -U "file://$repos/private" -m secret put "$(file secret 'secret\n')" trunk/secret.txt
cat >"$repos/private/conf/svnserve.conf" <<'EOS'
[general]
anon-access = none
auth-access = write
password-db = passwd
realm = quillpost-real-client
EOS
printf '[users]\nalice = s3cret-Pw\n' >"$repos/private/conf/passwd"

# What `ls` in open/trunk must print, in the repository's (sorted) order.
utc() { date -u -d "$1" +%Y-%m-%dT%H:%M:%SZ; }
size() { wc -c <"$dir/files/$1" | tr -d ' '; }
{
  printf -- '-\t%s\t3\t%s\tcafé.txt\n' "$(size cafe)" "$(utc "$old3")"
  printf -- '-\t%s\t5\t%s\treadme.txt\n' "$(size readme)" "$(utc "$recent2")"
  printf 'd\t0\t2\t%s\t日本語フォルダ\n' "$(utc "$old2")"
  printf -- '-\t%s\t4\t%s\t絵文字😀.txt\n' "$(size emoji)" "$(utc "$recent1")"
} >"$dir/expected.tsv"
rm -rf "$cfg"
