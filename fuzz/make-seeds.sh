#!/usr/bin/env bash
# Writes the fuzzers' seed inputs from real svn output: a scratch repository
# with plain, spaced, Japanese and large entries, a lock and a few revisions,
# listed and described by the svn client in its XML form. Run it again to
# refresh fuzz/corpus/ after a client upgrade.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
corpus="$here/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

svnadmin create "$work/repo"
url="file://$work/repo"
svn -q checkout "$url" "$work/wc"
cd "$work/wc"
mkdir -p "trunk/src/sub dir" "trunk/資料" branches tags
printf 'int main() { return 0; }\n' > trunk/src/main.c
printf 'a b c\n' > "trunk/src/sub dir/with blank.txt"
printf '日本語のファイル\n' > "trunk/資料/報告書.txt"
head -c 1234567 /dev/zero > trunk/big.bin
printf '' > trunk/empty
svn -q add trunk branches tags
svn -q commit -m "first tree" --username builder
printf 'more\n' >> trunk/src/main.c
svn -q commit -m "second" --username a-very-long-author-name
svn -q lock trunk/big.bin -m "held" --username builder
svn -q update

mkdir -p "$corpus"/{listing_xml,info_url,command_line}
# The XML form is the same in every locale; one run lists two URLs at once.
svn ls --xml "$url/trunk" > "$corpus/listing_xml/trunk"
svn ls --xml "$url/trunk/src" "$url/trunk/資料" "$url/tags" > "$corpus/listing_xml/three-lists"
svn list --xml -R "$url" > "$corpus/listing_xml/recursive"
svn info --xml > "$corpus/info_url/info"
svn info --xml "trunk/資料/報告書.txt" > "$corpus/info_url/info-file"
svn info --xml "$url/trunk/big.bin" > "$corpus/info_url/info-locked"
# Names and an author that the text form could not hold, and a date at the
# end of the calendar.
mkdir -p names && printf 'x\n' > "names/café.txt" && printf 'x\n' > "names/cafe.txt" &&
  printf 'e\n' > "names/😀 <&>.txt" && printf 'n\n' > "names/notes "
svn -q add names && svn -q commit -m "names it could not hold" --username 日本語の著者
svnadmin setrevprop "$work/repo" -r 2 svn:date <(printf '9999-12-31T23:59:59.999999Z')
svn ls --xml "$url/names" > "$corpus/listing_xml/names"
svn list --xml -R "$url/trunk" > "$corpus/listing_xml/recursive-late-date"
# Command lines as the plug-in builds them: the URLs and entry names above.
svn info --show-item url > "$corpus/command_line/url"
svn ls -R "$url" > "$corpus/command_line/names"
printf '%s\n' 'C:\Program Files\svn\' 'a\"b' '\\server\share\' '"" \\"' > "$corpus/command_line/backslashes"
echo "seeds written to $corpus"
