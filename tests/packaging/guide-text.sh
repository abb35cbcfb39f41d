#!/usr/bin/env bash
# The release's plain-text guide: scripts/guide-text.py on a small guide of
# every construct it meets gives the text expected (lines of at most 80
# columns, broken by the Japanese rules), and on docs/ja/guide.md a text that
# scripts/check-guide-text.sh accepts (so an edit of the guide that the
# release would show as markup, over-wide lines or a line starting with 「ー」
# fails here, in every build, and not only in the package stage).
#
#   tests/packaging/guide-text.sh SOURCE-DIR
set -uo pipefail

root="${1:?usage: guide-text.sh SOURCE-DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/sample.md" <<'MD'
# 見出し

Quillpost は Subversion
の機能を加えます。フォル
ダーを開きます。svn
info を実行し、「このブリッジはsvn.exeを
間接的に呼んでいます.」と表示します（svn.exe
（と、その子）を終了）。

## 1. 手順

1. 一つ目の手順です。続き
   の文です。
2. 次のように入力します。

        svn --version

3. 三つ目:
   - 入れ子の項目
     の続き
   - `svn ls -v` と **強調** と [リンク](https://example.jp/)

### 小見出し

    cd /d C:\work
    svn info

- 長い項目は 80 桁で折り返し、続きの行は項目の文字の位置から始めます。サーバー
  の名前（svn://svn.example.co.jp など）が行末に来ても、長音「ー」や句読点で行
  を始めません。
- 最後の項目
MD
cat >"$work/expected.txt" <<'TXT'
見出し

Quillpost は Subversion の機能を加えます。フォルダーを開きます。svn info を実行
し、「このブリッジはsvn.exeを間接的に呼んでいます.」と表示します（svn.exe（と、
その子）を終了）。

■ 1. 手順

1. 一つ目の手順です。続きの文です。
2. 次のように入力します。

        svn --version

3. 三つ目:
   ・入れ子の項目の続き
   ・svn ls -v と 強調 と リンク (https://example.jp/)

◆ 小見出し

    cd /d C:\work
    svn info

・長い項目は 80 桁で折り返し、続きの行は項目の文字の位置から始めます。サーバーの
  名前（svn://svn.example.co.jp など）が行末に来ても、長音「ー」や句読点で行を始
  めません。
・最後の項目
TXT
status=0
python3 "$root/scripts/guide-text.py" "$work/sample.md" >"$work/sample.txt" || status=1
if ! diff -u "$work/expected.txt" "$work/sample.txt"; then
  echo "guide-text: the sample guide does not read as expected"
  status=1
fi

python3 "$root/scripts/guide-text.py" "$root/docs/ja/guide.md" >"$work/guide.txt" || status=1
bash "$root/scripts/check-guide-text.sh" "$work/guide.txt" || status=1
python3 "$root/scripts/guide-text.py" "$root/docs/ja/changes.md" >"$work/changes.txt" || status=1
bash "$root/scripts/check-guide-text.sh" --lines-only "$work/changes.txt" || status=1
[ "$status" -eq 0 ] && echo "guide-text: ok"
exit "$status"
