#!/usr/bin/env bash
# Checks the user guide as plain text, as scripts/guide-text.py makes it for
# the release (README-ja.txt; a byte-order mark and CR LF are allowed):
#
#   scripts/check-guide-text.sh [--lines-only] README-ja.txt
#
# With --lines-only (for CHANGELOG.txt) only the markup and the lines are
# checked, not what the text must quote.
#
# - no Markdown markup: heading marks, fences, inline code, links;
# - every line at most 80 columns wide (a full-width or ambiguous character
#   counts two), since Notepad does not wrap by default;
# - the Japanese rules of line breaking: no line starts (after its
#   indentation) with closing punctuation, a small kana or a prolonged sound
#   mark (、。」）ー ッ and the like; a list item's "・" excepted), and none
#   ends with an opening bracket (「（ and the like);
# - the about box's text whole, and each command under the caption the host
#   shows for it (both read from src/).
# Prints one line per fault; exits non-zero on any.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lines_only=false
[ "${1:-}" = --lines-only ] && { lines_only=true; shift; }
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: scripts/check-guide-text.sh [--lines-only] README-ja.txt" >&2
  exit 2
fi
name="$(basename "$1")"
faults=0
fault() { echo "guide: $*"; faults=$((faults + 1)); }

guide="$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1")"
markup="$(grep -nE '^#|^```|`|\]\(' <<<"$guide" | head -3)"
[ -z "$markup" ] || fault "$name holds markup: $markup"
while IFS= read -r line; do
  fault "$name $line"
done < <(python3 - "$1" <<'PY'
import sys, unicodedata
NO_START = set("、。，．,.」』）〕］｝〉》】〙〗)]}!?！？：；:;・ー‐゠–〜～ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ々〻ゝゞヽヾ…‥")
NO_END = set("「『（〔［｛〈《【〘〖([{")
text = open(sys.argv[1], encoding="utf-8-sig").read().replace("\r\n", "\n")
for number, line in enumerate(text.split("\n"), 1):
    width = sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)
    if width > 80:
        print(f"line {number} is {width} columns wide: {line}")
    body = line.lstrip(" ")
    if body and body[0] in NO_START and not body.startswith("・"):
        print(f"line {number} starts with {body[0]}: {line}")
    if body and body[-1] in NO_END:
        print(f"line {number} ends with {body[-1]}: {line}")
PY
)

if $lines_only; then
  [ "$faults" -eq 0 ]
  exit
fi

about="$(sed -n 's/.*kAboutText\[\] = u"\([^"]*\)";.*/\1/p' "$root/src/frame/SVNExtension.h")"
[ -n "$about" ] || fault "found no about text in src/frame/SVNExtension.h"
grep -qF "$about" <<<"$guide" || fault "$name does not quote the about text $about whole"

captions="$(sed -n 's/.*Caption() const override { return u"\([^"]*\)"; }.*/\1/p' "$root"/src/commands/*.h)"
[ "$(grep -c . <<<"$captions")" -eq 11 ] || fault "found $(grep -c . <<<"$captions") command captions in src/commands, not 11"
while IFS= read -r caption; do
  [ -n "$caption" ] || continue
  grep -qF "$caption" <<<"$guide" || fault "$name does not name the command $caption"
done <<<"$captions"

[ "$faults" -eq 0 ]
