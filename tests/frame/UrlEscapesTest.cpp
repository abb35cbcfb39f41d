// URLs on command lines (all ASCII) and as people read them.
#include <gtest/gtest.h>

#include "frame/UrlEscapes.h"

namespace qp {
namespace {

// Each character outside ASCII becomes its UTF-8 bytes, one escape a byte: é is U+00E9, so %C3%A9.
// An unpaired surrogate has no UTF-8 form and goes out as U+FFFD, %EF%BF%BD. A percent sign
// already there is not escaped again.
TEST(UrlEscapes, CommandLinesCarryOnlyAsciiWithUtf8Escapes) {
  const struct {
    std::u16string_view Url, CommandLine;
  } Cases[] = {
      {u"svn://h/r/資料", u"svn://h/r/%E8%B3%87%E6%96%99"},
      {u"svn://h/r/café", u"svn://h/r/caf%C3%A9"},
      {u"svn://h/r/\U0001F600", u"svn://h/r/%F0%9F%98%80"},            // a surrogate pair is one character
      {u"svn://h/r/a\xD800" u"b", u"svn://h/r/a%EF%BF%BDb"},           // an unpaired surrogate
      {u"svn://h/r/100%25 a b/@x", u"svn://h/r/100%25 a b/@x"},        // ASCII and escapes as they are
      {u"svn://h/r/\u0080\u00A0", u"svn://h/r/%C2%80%C2%A0"},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(UrlForCommandLine(C.Url), C.CommandLine);
}

// Only a run of escapes that forms one whole, valid UTF-8 character from U+00A0 up is decoded:
// %E8%B3%87 gives U+8CC7, while %E8%B3 alone stays as written. %25 must stay too, since a bare
// percent sign could join the text after it into a new escape.
TEST(UrlEscapes, PeopleReadCharactersWhileReservedAndAsciiEscapesStay) {
  const struct {
    const char* What;
    std::u16string_view Url, Shown;
  } Cases[] = {
      {"Japanese", u"svn://h/r/%E8%B3%87%E6%96%99/x", u"svn://h/r/資料/x"},
      {"lower-case hex", u"file:///r/caf%c3%a9", u"file:///r/café"},
      {"four bytes", u"svn://h/%F0%9F%98%80", u"svn://h/\U0001F600"},
      {"percent, slash, at, blank, hash", u"svn://h/100%25%2F%40%20%23", u"svn://h/100%25%2F%40%20%23"},
      {"an escaped character beside a percent", u"svn://h/%25%E8%B3%87", u"svn://h/%25資"},
      {"a cut character", u"svn://h/%E8%B3x", u"svn://h/%E8%B3x"},
      {"a cut character at the end", u"svn://h/%E8%B3", u"svn://h/%E8%B3"},
      {"a lone trail byte", u"svn://h/%B3", u"svn://h/%B3"},
      {"an overlong form", u"svn://h/%C0%AF%E0%80%AF", u"svn://h/%C0%AF%E0%80%AF"},
      {"a surrogate", u"svn://h/%ED%A0%80", u"svn://h/%ED%A0%80"},
      {"a control character", u"svn://h/%C2%85", u"svn://h/%C2%85"},
      {"the first character shown", u"svn://h/%C2%A0", u"svn://h/\u00A0"},
      {"a bad escape", u"svn://h/%E8%G3%87%", u"svn://h/%E8%G3%87%"},
      {"plain text", u"svn://h/資料", u"svn://h/資料"},
  };
  for (const auto& C : Cases) EXPECT_EQ(UrlAsPeopleReadIt(C.Url), C.Shown) << C.What;
}

// What svn writes comes back exactly on the command line, through the form
// shown.
TEST(UrlEscapes, TheShownFormGivesBackTheUrlSvnWrote) {
  // These URLs mix escapes that get decoded with ones that stay, such as %20, %2F and the cut
  // %E8%B3. Their hex digits are upper case because that is how escapes are written back: %c3%a9
  // would return as %C3%A9.
  for (std::u16string_view Url : {u"svn://h/r/%E8%B3%87%E6%96%99%20100%25", u"svn://h/%F0%9F%98%80%2F%E8%B3",
                                  u"https://h/r/%C3%A9%C2%85%40x", u"file:///C:/r/%EF%BF%BD"})
    EXPECT_EQ(UrlForCommandLine(UrlAsPeopleReadIt(Url)), Url);
}

}  // namespace
}  // namespace qp
