#!/usr/bin/env bash
# Builds the 32-bit Windows release and packs it for users:
#
#   dist/quillpost-VERSION-win32.zip   one folder quillpost-VERSION-win32/ with
#       quillpost.dll   the plug-in, stripped of debug information and symbols
#       README-ja.txt   the Japanese user guide as plain text (docs/ja/guide.md
#                       through scripts/guide-text.py, with the version)
#       CHANGELOG.txt   the changes for users, in Japanese (docs/ja/changes.md as plain text;
#                       CHANGELOG.md is the developers' record)
#       SHA256SUMS.txt  the SHA-256 of each of the three
#   dist/SHA256SUMS                    the SHA-256 of the zip, to publish beside it
#
# The two text files are UTF-8 with a byte-order mark and CR LF line ends, as
# Windows Notepad reads them. The inner sums carry the .txt ending, so Windows
# opens them with a text editor, and CR LF line ends without a byte-order mark,
# which `sha256sum -c` still reads. Prints the zip's path as its last line.
#
# Two runs on one commit give the same bytes: the DLL carries no link time
# stamp and strip writes none; the zip holds its files in a fixed order, with
# fixed modes, no extra attributes and one time for all (the last commit's,
# or SOURCE_DATE_EPOCH when set), written as UTC.
#
# The build compiles in the newest expat Debian has (cmake/QpExpat.cmake); the
# run stops unless CHANGELOG.md names that version as "expat X.Y.Z (Debian V)",
# or only says so while the change log's newest section is Unreleased.
#
# Environment: QP_PACKAGE_BUILD (default build/release) is the build folder,
# QP_PACKAGE_DIST (default dist) the output folder, QP_JOBS the build's jobs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build="${QP_PACKAGE_BUILD:-build/release}"
dist="${QP_PACKAGE_DIST:-dist}"
jobs="${QP_JOBS:-$(nproc 2>/dev/null || echo 4)}"
strip_tool=i686-w64-mingw32-strip

mkdir -p "$(dirname "$build")" "$dist"
dist="$(cd "$dist" && pwd)"

echo "package: configure and build ($build)" >&2
if ! cmake --preset release -B "$build" >"$build.configure.log" 2>&1; then
  cat "$build.configure.log" >&2
  exit 1
fi
cmake --build "$build" -j "$jobs" --target quillpost >&2

version="$(sed -n 's/^#define QP_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/QuillpostVersion.h")"
if [ -z "$version" ]; then
  echo "package: no version in $build/generated/QuillpostVersion.h" >&2
  exit 1
fi
name="quillpost-$version-win32"
# The change log names the expat version compiled in (Debian's, which carries
# its security fixes), so each release says which one it has.
# While the change log's newest section is still "Unreleased", a version it
# does not name yet (Debian published a security update since the line was
# written) is only said: the section is mended before it becomes a release,
# and a build of work in progress does not stop for a change outside it.
expat="$(cat "$build/expat/version.txt" 2>/dev/null || true)"
if [ -z "$expat" ]; then
  echo "package: no expat version in $build/expat/version.txt" >&2
  exit 1
fi
if ! grep -qF "expat ${expat%%-*} (Debian $expat)" CHANGELOG.md; then
  echo "package: CHANGELOG.md does not name the expat compiled in: \"expat ${expat%%-*} (Debian $expat)\"" >&2
  if [ "$(grep -m1 '^## ' CHANGELOG.md)" != "## [Unreleased]" ]; then
    exit 1
  fi
  echo "package: (only said: the newest section is Unreleased, and names it before its release)" >&2
fi
work="$build/package"
rm -rf "$work"
mkdir -p "$work/$name"

# Text for Notepad: one byte-order mark, every line ended by CR LF.
windows_text() {  # source target
  { printf '\xEF\xBB\xBF'; sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r*$/\r/' "$1"; } >"$2"
}

# strip stamps the image with the time of the strip unless SOURCE_DATE_EPOCH
# says otherwise; 0 is what the link wrote.
SOURCE_DATE_EPOCH=0 "$strip_tool" --strip-all -o "$work/$name/quillpost.dll" "$build/bin/quillpost.dll"
python3 scripts/guide-text.py docs/ja/guide.md "$version" >"$work/guide.txt"
windows_text "$work/guide.txt" "$work/$name/README-ja.txt"
python3 scripts/guide-text.py docs/ja/changes.md >"$work/changes.txt"
windows_text "$work/changes.txt" "$work/$name/CHANGELOG.txt"

files=(quillpost.dll README-ja.txt CHANGELOG.txt)
(cd "$work/$name" && sha256sum "${files[@]}" | sed 's/$/\r/' >SHA256SUMS.txt)
files+=(SHA256SUMS.txt)

epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}"
epoch="${epoch:-315532800}"  # no git: 1980-01-01, the first time a zip can hold
for f in "${files[@]}"; do
  chmod 0644 "$work/$name/$f"
  touch -d "@$epoch" "$work/$name/$f"
done

# Packed and summed beside the staged files, then moved into the output
# folder: a run that fails leaves the previous zip and its sum as they were.
(cd "$work" && TZ=UTC zip -X -D -q "$name.zip" "${files[@]/#/$name/}" && sha256sum "$name.zip" >SHA256SUMS)
mv -f "$work/$name.zip" "$dist/$name.zip"
mv -f "$work/SHA256SUMS" "$dist/SHA256SUMS"
echo "$dist/$name.zip"
