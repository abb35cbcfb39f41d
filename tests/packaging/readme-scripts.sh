#!/usr/bin/env bash
# Every script that the project's READMEs tell people to run can be run as
# written: it exists, starts with a #! line, and is executable both in the
# checkout and in git's index (so a fresh clone gets the run bit too).
#
#   tests/packaging/readme-scripts.sh SOURCE-DIR
set -uo pipefail

root="${1:?usage: readme-scripts.sh SOURCE-DIR}"
cd "$root" || exit 2
faults=0
fault() { echo "readme-scripts: $*"; faults=$((faults + 1)); }

readmes=(README.md */README.md)
# Paths of scripts as the READMEs write them: folder/…/name.sh or .py, and
# the CI entry .ci/run.
named="$(grep -ohE '(\.ci/run|([A-Za-z0-9_.-]+/)+[A-Za-z0-9_.-]+\.(sh|py))\b' "${readmes[@]}" | sed 's|^\./||' | LC_ALL=C sort -u)"
[ -n "$named" ] || fault "no script is named in ${readmes[*]}"

in_git=false
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=true
checked=0
while IFS= read -r script; do
  [ -n "$script" ] || continue
  if [ ! -f "$script" ]; then
    fault "$script is named in a README but does not exist"
    continue
  fi
  checked=$((checked + 1))
  [ "$(head -c 2 "$script")" = "#!" ] || fault "$script has no #! line"
  [ -x "$script" ] || fault "$script is not executable"
  if $in_git; then
    mode="$(git ls-files -s -- "$script" | cut -d' ' -f1)"
    [ -z "$mode" ] || [ "$mode" = 100755 ] || fault "$script is stored in git as $mode, not 100755"
  fi
done <<<"$named"

if [ "$faults" -eq 0 ]; then
  echo "readme-scripts: $checked scripts, all executable"
else
  exit 1
fi
