#!/usr/bin/env bash
# Checks a release zip as scripts/package.sh writes it:
#
#   scripts/check-package.sh dist/quillpost-VERSION-win32.zip
#
# - the zip holds exactly quillpost.dll, README-ja.txt, CHANGELOG.txt and
#   SHA256SUMS.txt in one folder named after it, and the SHA256SUMS beside it
#   and the one inside match (sha256sum -c), the inner one naming every other
#   file, with CR LF line ends and no byte-order mark;
# - the DLL is a 32-bit PE DLL with no debug sections, no symbols, no link time
#   stamp and the version resource of VERSION (scripts/check-dll.py);
# - both text files are UTF-8 with a byte-order mark and CR LF line ends;
# - the guide is plain text: no Markdown markup, a line break only where a
#   paragraph, heading or list item ends, the about box's text whole, and each
#   command named under the caption the host shows for it
#   (scripts/check-guide-text.sh), and it states the version;
# - the change log is the users' Japanese plain text: lines of at most 80
#   columns broken by the Japanese rules, no Markdown, a section for VERSION.
# Prints one line per fault and "package: ok" or "package: N faults"; exits
# non-zero on any fault.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: scripts/check-package.sh dist/quillpost-VERSION-win32.zip" >&2
  exit 2
fi
zip_file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
name="$(basename "$zip_file" .zip)"
version="${name#quillpost-}"
version="${version%-win32}"
faults=0
fault() { echo "package: $*"; faults=$((faults + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

expected="$(printf '%s/%s\n' "$name" CHANGELOG.txt "$name" README-ja.txt "$name" SHA256SUMS.txt "$name" quillpost.dll)"
listed="$(unzip -Z1 "$zip_file" | LC_ALL=C sort)"
[ "$listed" = "$expected" ] || fault "the zip holds $(echo $listed), not $(echo $expected)"

(cd "$(dirname "$zip_file")" && sha256sum --quiet -c SHA256SUMS) || fault "the zip does not match the SHA256SUMS beside it"
grep -q "  $name.zip\$" "$(dirname "$zip_file")/SHA256SUMS" || fault "SHA256SUMS beside the zip does not name it"

unzip -q "$zip_file" -d "$work" || fault "unzip failed"
dir="$work/$name"
(cd "$dir" && sha256sum --quiet -c SHA256SUMS.txt) || fault "the files do not match SHA256SUMS.txt"
summed="$(tr -d '\r' <"$dir/SHA256SUMS.txt" | sed 's/^[0-9a-f]\{64\}  //' | LC_ALL=C sort)"
[ "$summed" = "$(printf '%s\n' CHANGELOG.txt README-ja.txt quillpost.dll)" ] ||
  fault "SHA256SUMS.txt names $(echo $summed)"
sums_lines=$(tr -cd '\n' <"$dir/SHA256SUMS.txt" | wc -c)
[ "$sums_lines" -gt 0 ] && [ "$(grep -c $'\r$' "$dir/SHA256SUMS.txt")" -eq "$sums_lines" ] ||
  fault "SHA256SUMS.txt does not end every line with CR LF"
[ "$(head -c 3 "$dir/SHA256SUMS.txt" | od -An -tx1 | tr -d ' ')" != "efbbbf" ] ||
  fault "SHA256SUMS.txt starts with a byte-order mark"

python3 "$root/scripts/check-dll.py" "$dir/quillpost.dll" "$version" || fault "the DLL is not as released"
size=$(stat -c %s "$dir/quillpost.dll")
echo "package: quillpost.dll $size bytes"

# The text as Notepad reads it: a BOM, valid UTF-8, CR LF and nothing else.
for text in README-ja.txt CHANGELOG.txt; do
  f="$dir/$text"
  [ "$(head -c 3 "$f" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fault "$text has no byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1 || fault "$text is not UTF-8"
  lines=$(tr -cd '\n' <"$f" | wc -c)
  crlf=$(grep -c $'\r$' "$f")
  bare_cr=$(tr -d '\n' <"$f" | tr -cd '\r' | wc -c)
  [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] && [ "$bare_cr" -eq "$lines" ] ||
    fault "$text: $lines lines, $crlf end in CR LF, $bare_cr carriage returns"
done

# The guide as plain text, naming the about text and every command.
while IFS= read -r line; do
  fault "${line#guide: }"
done < <(bash "$root/scripts/check-guide-text.sh" "$dir/README-ja.txt")

grep -qxF "バージョン $version" <(tr -d '\r' <"$dir/README-ja.txt") || fault "README-ja.txt does not state the version $version"

# The change log for users: Japanese plain text with a section for this version.
changes="$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$dir/CHANGELOG.txt")"
grep -qE "^■ ${version//./\\.}（" <<<"$changes" || fault "CHANGELOG.txt has no section for $version"
markup="$(grep -nE '^#|`|\]\(|^- ' <<<"$changes" | head -3)"
[ -z "$markup" ] || fault "CHANGELOG.txt holds markup: $markup"
while IFS= read -r line; do
  fault "${line#guide: }"
done < <(bash "$root/scripts/check-guide-text.sh" --lines-only "$dir/CHANGELOG.txt")

if [ "$faults" -eq 0 ]; then
  echo "package: ok"
else
  echo "package: $faults fault(s)"
  exit 1
fi
