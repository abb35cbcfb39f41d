// EscapedLine.h - the form in which the client writes a listing line that it
// could not put into the user's code page.
//
// The client converts each line from UTF-8 to the locale's code page; when
// that fails for any part of the line (an author cut at 16 bytes in the
// middle of a character, or a name with a character outside the code page) it
// writes the whole line in ASCII instead: "{U+65E5}" for each character from
// U+0080 up and "?\E8" for each byte that is no whole character.
#pragma once

#include <string>
#include <string_view>

#include "frame/Platform.h"

namespace qp {

// True when Line (the bytes before its line feed) is in that form: no byte
// above 0x7F, every "{U+...}" in it names a character from U+0080 up, and at
// least one escape shows that the client had to escape it: a "?\XX" for a
// byte from 0x80 up, or a "{U+...}" for a character that the code page
// cannot hold. A line in which nothing needed escaping (the text "{U+65E5}"
// in a name, under a UTF-8 locale) is read as it stands.
bool IsEscapedLine(std::string_view Line);

// Decodes escaped text to UTF-16: each "{U+XXXX}" becomes its character (two
// units above U+FFFF), everything else stays as its ASCII unit ("?\E8"
// included: it stands for no character). The contract of AnsiToWideInto:
// answers the units written into Out, 0 when Count is not above zero or more
// than Capacity units would be needed.
int DecodeEscapedInto(const char* Bytes, int Count, WideChar* Out, int Capacity);

// The same text decoded, in the ANSI code page, for readers of ANSI text.
std::string DecodeEscapedToAnsi(std::string_view Text);

}  // namespace qp
