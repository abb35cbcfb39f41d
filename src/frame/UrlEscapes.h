// UrlEscapes.h - percent escapes in URLs: the form the client reads on a
// command line, and the form people read.
//
// The client decodes percent escapes in every URL it is given, and on
// Windows reads its arguments through the ANSI code page, which holds few of
// the characters a name may have. A URL on a command line is therefore all
// ASCII, every other character written as the percent escapes of its UTF-8
// bytes, which the client reads the same in every code page. The client's own
// output writes URLs in that form too; people read the characters instead.
// The two functions undo each other for every character above U+009F, so a
// URL shown as people read it gives back the exact URL on the command line.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// Url with every unit above U+007F written as the percent escapes of its UTF-8
// bytes, upper-case hex ("資料" becomes "%E8%B3%87%E6%96%99"); ASCII, and so
// every escape already there ("%25", "%20"), stays as it is. An unpaired
// surrogate is written as U+FFFD.
std::u16string UrlForCommandLine(std::u16string_view Url);

// Url with each run of percent escapes that spells one whole UTF-8 character
// of U+00A0 or above written as that character. Escapes of ASCII bytes stay
// escaped ("%25", "%2F", "%40", "%20": they may carry a meaning the plain
// character does not), and so do escapes that spell no character (a cut or
// invalid sequence) or a control character (U+0080-U+009F).
std::u16string UrlAsPeopleReadIt(std::u16string_view Url);

// The bytes that Url (in the client's percent-encoded UTF-8) stands for: every
// escape "%XY" as its byte, everything else as it is.
std::string UrlEscapesDecoded(std::string_view Url);

}  // namespace qp
