#!/usr/bin/env bash
# Writes the fuzzers' seed inputs from real svn output: a scratch repository
# with plain, spaced, Japanese and large entries, a lock and a few revisions,
# listed and described by the svn client in the C and the Japanese locale.
# The old column layout (no lock column) is the same listing with that column
# cut out. Run it again to refresh fuzz/corpus/ after a client upgrade.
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

mkdir -p "$corpus"/{listing_line,listing_parse,statistics,info_url,command_line}
# Old clients: "%7ld %-8.8s %10s %12s %s" (an 8-byte author, no lock column).
old_layout() { LC_ALL=C sed -E 's/^(.{7}) (.{8}).{8} . /\1 \2 /'; }
for loc in C.UTF-8 ja_JP.UTF-8; do
  tag="${loc%%.*}"
  LC_ALL=$loc svn ls -v "$url/trunk" > "$work/ls-$tag"
  LC_ALL=$loc svn ls -v "$url/trunk/src" > "$work/ls-src-$tag"
  LC_ALL=$loc svn list -v -R "$url" > "$work/lsr-$tag"
  LC_ALL=$loc svn info > "$work/info-$tag"
  LC_ALL=$loc svn info "trunk/資料/報告書.txt" > "$work/info-file-$tag"
  for t in listing_line listing_parse; do
    cp "$work/ls-$tag" "$corpus/$t/current-$tag"
    cp "$work/ls-src-$tag" "$corpus/$t/current-src-$tag"
    old_layout < "$work/ls-$tag" > "$corpus/$t/old-$tag"
  done
  cp "$work/lsr-$tag" "$corpus/statistics/recursive-$tag"
  old_layout < "$work/lsr-$tag" > "$corpus/statistics/recursive-old-$tag"
  cp "$work/info-$tag" "$corpus/info_url/info-$tag"
  cp "$work/info-file-$tag" "$corpus/info_url/info-file-$tag"
done
# Lines the client escapes whole: an author cut at 16 bytes inside a character
# ({U+XXXX} per character, ?\XX per cut byte); and a year of five digits (an
# svn:date of 9999-12-31 seen east of UTC).
mkdir -p escaped/日本 && printf 'x\n' > "escaped/f3-日本語.txt" && printf 'e\n' > "escaped/日本/😀.txt"
svn -q add escaped && svn -q commit -m "lines escaped whole" --username 日本語の著者
svnadmin setrevprop "$work/repo" -r 2 svn:date <(printf '9999-12-31T23:59:59.000000Z')
for loc in C.UTF-8 ja_JP.UTF-8; do
  tag="${loc%%.*}"
  LC_ALL=$loc svn ls -v "$url/escaped" > "$corpus/listing_parse/escaped-$tag"
  cp "$corpus/listing_parse/escaped-$tag" "$corpus/listing_line/escaped-$tag"
  LC_ALL=$loc svn list -v -R "$url/escaped" > "$corpus/statistics/recursive-escaped-$tag"
done
TZ=JST-9 LC_ALL=C.UTF-8 svn ls -v "$url/trunk" > "$corpus/listing_parse/year-10000"
cp "$corpus/listing_parse/year-10000" "$corpus/listing_line/year-10000"
# Command lines as the plug-in builds them: the URLs and entry names above.
grep '^URL:' "$work/info-C" | sed 's/^URL: //' > "$corpus/command_line/url"
svn ls -R "$url" > "$corpus/command_line/names"
printf '%s\n' 'C:\Program Files\svn\' 'a\"b' '\\server\share\' '"" \\"' > "$corpus/command_line/backslashes"
echo "seeds written to $corpus"
