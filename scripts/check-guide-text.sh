#!/usr/bin/env bash
# Checks the user guide as plain text, as scripts/guide-text.py makes it for
# the release (README-ja.txt; a byte-order mark and CR LF are allowed):
#
#   scripts/check-guide-text.sh README-ja.txt
#
# - no Markdown markup: heading marks, fences, inline code, links;
# - a line break only where a paragraph, heading or list item ends: a line
#   that follows another directly is a list item or indented (a nested item
#   or a code line), never the rest of a broken paragraph;
# - the about box's text whole, and each command under the caption the host
#   shows for it (both read from src/).
# Prints one line per fault; exits non-zero on any.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: scripts/check-guide-text.sh README-ja.txt" >&2
  exit 2
fi
name="$(basename "$1")"
faults=0
fault() { echo "guide: $*"; faults=$((faults + 1)); }

guide="$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1")"
markup="$(grep -nE '^#|^```|`|\]\(' <<<"$guide" | head -3)"
[ -z "$markup" ] || fault "$name holds markup: $markup"
broken="$(awk 'prev != "" && $0 != "" && $0 !~ /^(・|[0-9]+\. | )/ { print NR ": " $0; exit } { prev = $0 }' <<<"$guide")"
[ -z "$broken" ] || fault "$name breaks a paragraph at line $broken"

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
