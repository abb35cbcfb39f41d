#!/usr/bin/env python3
"""Turns the user guide (docs/ja/guide.md) into plain text for Windows users.

    scripts/guide-text.py docs/ja/guide.md [VERSION] > README-ja.txt

Windows 10's Notepad does not wrap long lines unless told to, so every line
is at most 80 columns wide (a full-width character counts two): each
paragraph, list item and heading is joined from its source lines and broken
anew by the Japanese rules of line breaking (kinsoku): no line starts with
closing punctuation, a small kana or a prolonged sound mark (、。」）ー ッ and
the like), none ends with an opening bracket, and a Latin word is broken only
when it is wider than a line. A list item's later lines start under its text;
a code line longer than a line goes on under its own indentation.

No markup is left: headings lose their "#" and get a mark ("■" for a
section, "◆" below it), "- " items become "・", inline code and emphasis marks
go, and a link becomes its text with the address in brackets. Blank lines
stay where the source has them. With VERSION, the title line is followed by
"バージョン VERSION".

Where a paragraph's source lines are joined, a space goes between them when
either side is a Latin letter, digit or sign ("svn" / "info"), and none
between two Japanese characters or next to full-width punctuation, as
Japanese is written. Writes UTF-8 with line feeds; scripts/package.sh adds
the byte-order mark and CR LF.
"""
import re
import sys
import unicodedata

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


WIDTH = 80
# Characters that never start a line, and those that never end one.
NO_START = set("、。，．,.」』）〕］｝〉》】〙〗)]}!?！？：；:;・ー‐゠–〜～ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ々〻ゝゞヽヾ…‥%％")
NO_END = set("「『（〔［｛〈《【〘〖([{")


def width_of(text):
    # Ambiguous characters (・ ■ ◆ ①) are full width in Japanese fonts.
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in text)


def units(text):
    """The pieces that a line may be broken between: a run of Latin letters,
    digits and signs (a word), a run of blanks, or one other character."""
    return re.findall(r" +|[!-~\u00a0-\u024f]+|.", text)


def wrap(first, rest, text, width=WIDTH):
    """Text broken into lines of at most width columns: the first starts with
    first, the others with rest (both blanks or a mark)."""
    lines, line = [], []
    prefix = first

    def room(pieces):
        return width - width_of(prefix) - width_of("".join(pieces).rstrip(" "))

    def emit(pieces):
        nonlocal prefix
        lines.append(prefix + "".join(pieces).rstrip(" "))
        prefix = rest

    pending = units(text)
    while pending:
        unit = pending.pop(0)
        if unit.startswith(" "):
            if line:
                line.append(unit)
            continue
        if room(line + [unit]) >= 0:
            line.append(unit)
            continue
        if not line:  # a word wider than a line: cut it where the line ends
            cut = 1
            while cut < len(unit) and width_of(prefix + unit[: cut + 1]) <= width:
                cut += 1
            emit([unit[:cut]])
            pending.insert(0, unit[cut:])
            continue
        while line and line[-1].startswith(" "):
            line.pop()
        # The next line may not start with unit, nor this one end with an
        # opening bracket: carry characters over to the next line.
        carry = [unit]
        while len(line) > 1 and (carry[0][0] in NO_START or line[-1][-1] in NO_END):
            carry.insert(0, line.pop())
            while line and line[-1].startswith(" "):
                line.pop()
        emit(line)
        line = []
        pending[0:0] = carry
        # A unit that would start the line with a forbidden character after
        # all (the line before could not give any) stays where it is.
    if line or not lines:
        emit(line)
    return lines


def inline(text):
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]+)`", r"\1", text)
    return text


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def convert(lines, version=None):
    out = []
    block = None  # [prefix, text] of the paragraph or item being joined
    columns = []  # content columns of the open list items, outermost first
    after_blank = True
    in_code = False

    def flush():
        nonlocal block
        if block is not None:
            prefix, text = block
            rest = " " * width_of(prefix)
            if prefix.strip() == "" or prefix.strip() in HEADING_MARKS.values():
                rest = " " * (len(prefix) - len(prefix.lstrip(" ")))
            out.extend(wrap(prefix, rest, inline(text)))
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
            # code: kept as it stands, indentation and all, broken only when
            # wider than a line
            out.extend(wrap(line[:indent], line[:indent], line[indent:]) if width_of(line) > WIDTH else [line])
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
            out.extend(wrap(HEADING_MARKS.get(level, ""), "", inline(heading.group(2))))
            if level == 1 and version:
                out.append("バージョン " + version)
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
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: guide-text.py GUIDE.md [VERSION]")
    with open(sys.argv[1], encoding="utf-8-sig") as source:
        lines = source.readlines()
    version = sys.argv[2] if len(sys.argv) == 3 else None
    sys.stdout.buffer.write(("\n".join(convert(lines, version)) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
