// TextWidth.h - how wide UTF-8 text stands on a terminal.
//
// Japanese names take two columns a character, combining marks none; the
// shell lays out columns, frames and selections by these widths, never by
// bytes. Bytes that are not UTF-8 count as one column each (U+FFFD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qp::host::term {

// Columns that one code point takes: 0 for controls and combining marks, 2 for
// wide characters, else 1.
int CodePointWidth(char32_t C);

// Columns of a whole text (tabs count as controls here: expand them first).
int DisplayWidth(std::string_view Utf8);

// Text with each tab replaced by spaces up to the next multiple of 8 columns.
std::string ExpandTabs(std::string_view Utf8);

// Text padded with spaces on the right (or left) to Width columns; text that
// is already wider stays as it is.
std::string PadRight(std::string_view Utf8, int Width);
std::string PadLeft(std::string_view Utf8, int Width);

// Splits a line into pieces of at most Width columns, never inside a
// character, by the Japanese rules of line breaking: no piece starts with
// closing punctuation, a small kana or "ー", none ends with an opening
// bracket, and a Latin word is split only when it is wider than a piece.
// Blanks at a break go. An empty line gives one empty piece.
std::vector<std::string> WrapToWidth(std::string_view Utf8, int Width);

// The byte offset in Utf8 of the position Units UTF-16 code units from its
// start (a character beyond U+FFFF counts two). Clamped to the text's end, and
// never inside a character.
std::size_t ByteOffsetOfUtf16(std::string_view Utf8, long Units);

}  // namespace qp::host::term
