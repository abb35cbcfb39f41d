#!/usr/bin/env python3
"""Turns the user guide (docs/ja/guide.md) into plain text for Windows users.

    scripts/guide-text.py docs/ja/guide.md > README-ja.txt

Notepad wraps long lines itself, so each paragraph, list item and heading
becomes one line, and a line ends only where one of them ends (code lines
stay as they are). No markup is left: headings lose their "#" and get a mark
("■" for a section, "◆" below it), "- " items become "・", inline code and
emphasis marks go, and a link becomes its text with the address in brackets.
Blank lines stay where the source has them.

Where a paragraph's source lines are joined, a space goes between them when
either side is a Latin letter, digit or sign ("svn" / "info"), and none
between two Japanese characters or next to full-width punctuation, as
Japanese is written. Writes UTF-8 with line feeds; scripts/package.sh adds
the byte-order mark and CR LF.
"""
import re
import sys

ITEM = re.compile(r"^( *)(- |\d+\. )(.*)$")
HEADING = re.compile(r"^(#{1,6}) +(.*?) *#*$")
HEADING_MARKS = {1: "", 2: "■ ", 3: "◆ "}


def is_wide_punctuation(c):
    # CJK symbols and punctuation (、。「」 and the like), full-width forms (（）！).
    return "\u3000" <= c <= "\u303f" or "\uff00" <= c <= "\uffef"


def joined(before, after):
    a, b = before[-1], after[0]
    if is_wide_punctuation(a) or is_wide_punctuation(b):
        return before + after
    if a.isascii() or b.isascii():
        return before + " " + after
    return before + after


def inline(text):
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]+)`", r"\1", text)
    return text


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def convert(lines):
    out = []
    block = None  # [prefix, text] of the paragraph or item being joined
    columns = []  # content columns of the open list items, outermost first
    after_blank = True
    in_code = False

    def flush():
        nonlocal block
        if block is not None:
            out.append(block[0] + inline(block[1]))
            block = None

    for raw in lines:
        line = raw.rstrip("\r\n").rstrip()
        if not line:
            flush()
            if out and out[-1] != "":
                out.append("")
            after_blank = True
            continue
        indent = indent_of(line)
        # After a blank line, a line left of an open item's content ends it.
        if after_blank:
            while columns and indent < columns[-1]:
                columns.pop()
        inner = columns[-1] if columns else 0
        if (after_blank or in_code) and indent >= inner + 4 and block is None:
            out.append(line)  # code: kept as it stands, indentation and all
            in_code = True
            after_blank = False
            continue
        in_code = False
        heading = HEADING.match(line)
        item = ITEM.match(line)
        if heading and indent == 0:
            flush()
            columns = []
            level = len(heading.group(1))
            out.append(HEADING_MARKS.get(level, "") + inline(heading.group(2)))
        elif item:
            flush()
            spaces, marker, text = item.groups()
            while columns and len(spaces) < columns[-1]:
                columns.pop()
            columns.append(len(spaces) + len(marker))
            block = [spaces + ("・" if marker == "- " else marker), text]
        elif block is not None:
            block[1] = joined(block[1], line.lstrip(" "))
        else:
            block = [" " * min(indent, inner), line.lstrip(" ")]
        after_blank = False
    flush()
    while out and out[-1] == "":
        out.pop()
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: guide-text.py GUIDE.md")
    with open(sys.argv[1], encoding="utf-8-sig") as source:
        lines = source.readlines()
    sys.stdout.buffer.write(("\n".join(convert(lines)) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
