// CodePage.h - text in the system ANSI code page and UTF-16.
//
// On Windows the ANSI code page is the system's (CP_ACP). On POSIX it is the
// codeset of the current locale (nl_langinfo(CODESET)); UTF-8 is converted by
// a fast path of our own, other codesets through iconv. Bytes that do not
// decode become U+FFFD; text that the code page cannot hold is converted as
// the system converts it (best fit on Windows), which callers that build file
// names must check (WideToAnsi + AnsiToWide round trip).
#pragma once

#include <string>
#include <string_view>

#include "frame/Platform.h"

namespace qp {

// Converts Count bytes into Out, which holds Capacity units. Returns the units
// written, or 0 when Count is not above zero or the result needs more than
// Capacity units (then Out's contents are unspecified).
int AnsiToWideInto(const char* Bytes, int Count, WideChar* Out, int Capacity);

std::u16string AnsiToWide(std::string_view Text);
std::string WideToAnsi(std::u16string_view Text);

// True when Text converts to the ANSI code page and back unchanged: no
// character replaced by the default character, none by a look-alike. A file
// name that svn reads among its arguments (svn.exe reads them in the ANSI
// code page) must fit.
bool FitsAnsiCodePage(std::u16string_view Text);

// Text that a console program we start writes: every word of svn's own that
// is shown or compared (its errors in failure boxes, its certificate
// questions, realms, where a URL leads, its info), all read through this one
// function. On Windows that is the ANSI code page of the thread's locale
// (CP_THREAD_ACP), which follows the user's locale and can differ from the
// system's (an English system with a Japanese user writes code page 932); on
// POSIX the locale's codeset, as AnsiToWide. svn's XML is UTF-8 instead.
std::u16string ChildTextToWide(std::string_view Text);

// UTF-8, for the stand-in host and tests that speak UTF-8 whatever the locale,
// and for the XML that svn writes in UTF-8 in every locale.
std::u16string Utf8ToWide(std::string_view Text);
// UTF-8 into Out, with the contract of AnsiToWideInto.
int Utf8ToWideInto(const char* Bytes, int Count, WideChar* Out, int Capacity);
std::string WideToUtf8(std::u16string_view Text);

}  // namespace qp
