// Listing lines at the edges: lines the client escaped, and a year past 9999.
#include <gtest/gtest.h>

#include <string>

#include "browser/EscapedLine.h"
#include "browser/ListingLine.h"
#include "browser/ListingParse.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"

namespace qp {
namespace {

// The length comes from NameLength, so the comparison does not depend on a terminator after the
// name.
std::u16string NameOf(const TFileItem& Item) { return std::u16string(Item.Name, std::size_t(Item.NameLength)); }
// Joins the two 32-bit halves into one count of 100-nanosecond steps, so that times can be
// compared and added to as plain numbers.
std::uint64_t Ticks(const TFileTime& t) { return (std::uint64_t(t.High) << 32) | t.Low; }

// A line as svn 1.14 writes it: "%7ld %-16.16s %c %10s %12s %s"; an author
// that the client escaped is longer than its column and stands whole.
std::string Line(const std::string& Author, const std::string& Size, const std::string& Date, const std::string& Name) {
  // Pads but never cuts: kCutAuthor has 44 characters, so every column after it stands 28 places
  // further right than behind a short author.
  std::string author = Author;
  if (author.size() < 16) author.resize(16, ' ');
  // Sizes are right-aligned in ten places; an empty size, as folders have, becomes ten blanks and
  // keeps the date in its column.
  std::string size = Size;
  if (size.size() < 10) size.insert(0, 10 - size.size(), ' ');
  // The three blanks after the author are the separator, an empty lock mark and the next
  // separator.
  return "      2 " + author + "   " + size + " " + Date + " " + Name;
}

// The author "日本語の著者" cut at 16 bytes, inside its sixth character.
const std::string kCutAuthor = "{U+65E5}{U+672C}{U+8A9E}{U+306E}{U+8457}?\\E8";
// Twelve characters, exactly the width of the date column, in the form that carries no year.
const std::string kNow = "Dec 22 08:47";

// The verdict is for the whole line: a single escape of ASCII, or one raw byte above 0x7F, makes
// it false even where another column holds a well-formed escape.
TEST(EscapedLine, TellsTheClientsEscapesFromTextThatLooksLikeThem) {
  const struct {
    const char* Name;
    std::string Line;
    bool Escaped;
  } cases[] = {
      {"cut author", Line(kCutAuthor, "", kNow, "./"), true},
      {"cut author, escaped name", Line(kCutAuthor, "2", kNow, "f3-{U+65E5}.txt"), true},
      {"cut byte alone", Line("ab?\\E8", "2", kNow, "x"), true},
      {"an escape of ASCII is no escape of the client", Line(kCutAuthor, "2", kNow, "{U+0041}"), false},
      {"bytes above 0x7F", Line("\xE6\x97\xA5?\\E8", "2", kNow, "{U+65E5}"), false},
      {"lower-case hex", Line("ab?\\e8", "2", kNow, "{u+65e5}"), false},
      {"nothing escaped", Line("builder", "2", kNow, "plain.txt"), false},
      {"a cut byte below 0x80 is no cut byte", Line("ab?\\41", "2", kNow, "x"), false},
      // A character no ANSI code page of Windows holds, and every UTF-8 locale does.
      {"emoji alone", Line("builder", "2", kNow, "{U+1F600}.txt"), bool(QP_WINDOWS)},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEscapedLine(c.Line), c.Escaped) << c.Name << ": " << c.Line;
}

TEST(EscapedLine, DecodesToWholeCharacters) {
  // The last case holds what must stay as text: a missing closing brace, no digits, a lone
  // surrogate, and values past U+10FFFF.
  const struct {
    std::string Text;
    std::u16string Decoded;
  } cases[] = {
      {"f3-{U+65E5}{U+672C}.txt", u"f3-日本.txt"},
      {"{U+1F600}.txt", u"\U0001F600.txt"},
      {"12{U+6708} 22 08:47", u"12月 22 08:47"},
      {"?\\E8 stays", u"?\\E8 stays"},
      {"{U+65E5 {U+} {U+D800} {U+110000} {U+1234567}", u"{U+65E5 {U+} {U+D800} {U+110000} {U+1234567}"},
  };
  for (const auto& c : cases) {
    WideChar out[64];
    const int n = DecodeEscapedInto(c.Text.data(), int(c.Text.size()), out, 64);
    EXPECT_EQ(std::u16string(out, std::size_t(n)), c.Decoded) << c.Text;
  }
  // U+1F600 takes a surrogate pair, so with the "a" the text needs three units. With room for two
  // the result is 0, not a shortened text.
  WideChar small[3];
  EXPECT_EQ(DecodeEscapedInto("a{U+1F600}", 10, small, 2), 0);  // needs three units
  EXPECT_EQ(DecodeEscapedInto("a{U+1F600}", 10, small, 3), 3);
}

TEST(EscapedListing, NamesReachTheEntriesWhole) {
  const std::string text = Line(kCutAuthor, "", kNow, "./\n") +                                  //
                           Line(kCutAuthor, "9", kNow, "f3-{U+65E5}{U+672C}{U+8A9E}.txt\n") +  //
                           Line(kCutAuthor, "", kNow, "{U+65E5}{U+672C}/\n") +                 //
                           Line(kCutAuthor, "6", kNow, "{U+1F600}.txt\n") +                    //
                           Line("builder", "8", kNow, "lit{U+0041}.txt\n") +                   //
                           Line("builder", "3", kNow, "plain.txt\n");
  TFileArray items;
  ParseListing(text, items);
  // Six lines give five entries, because "./" is the listed folder itself; items[0] is therefore
  // the second line.
  ASSERT_EQ(items.Length(), 5);
  EXPECT_EQ(NameOf(items[0]), u"f3-日本語.txt");
  EXPECT_EQ(items[0].Size, 9);
  // The final "/" marks a folder and is not part of its name.
  EXPECT_EQ(NameOf(items[1]), u"日本");
  EXPECT_EQ(items[1].Attributes, kAttributeDirectory);
  EXPECT_EQ(NameOf(items[2]), u"\U0001F600.txt");
  // Braces around an ASCII code are a name someone really typed, so they must come through
  // undecoded.
  EXPECT_EQ(NameOf(items[3]), u"lit{U+0041}.txt");
  // The escaped date reads as the plain one of the same minute.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Ticks(items[i].LastWriteTime), Ticks(items[4].LastWriteTime)) << i;
}

// This date has 13 characters, one more than its column. Cut at twelve, it would leave "0
// late.txt" as a name, and "0 ./" would no longer be recognised as the listed folder.
TEST(FiveDigitYear, TheEntryKeepsItsNameAndTheListedFolderStaysOut) {
  const std::string text = Line("builder", "", "Jan 01  10000", "./\n") +        //
                           Line("builder", "5", "Jan 01  10000", "late.txt\n") +  //
                           Line("builder", "", "Jan 01  10000", "later/\n") +     //
                           Line("builder", "5", "Jan 01  2024", "plain.txt\n");
  TListingColumns cols;
  const std::string late = Line("builder", "5", "Jan 01  10000", "late.txt");
  ASSERT_TRUE(ReadListingColumns(late, cols));
  EXPECT_EQ(cols.Date, "Jan 01  10000");
  EXPECT_EQ(cols.Name, "late.txt");
  TFileArray items;
  ParseListing(text, items);
  ASSERT_EQ(items.Length(), 3);
  EXPECT_EQ(NameOf(items[0]), u"late.txt");
  EXPECT_EQ(NameOf(items[1]), u"later");
  EXPECT_EQ(NameOf(items[2]), u"plain.txt");
  // 1 January 10000 lies 7999 years and a day or so after 1 January 2024.
  const std::uint64_t yearTicks = 31556952ULL * 10000000ULL;  // a mean Gregorian year
  // From 2024 to 10000 is 7976 years; the bounds leave one mean year on either side, so leap days
  // and the local time zone cannot tip the result.
  EXPECT_GT(Ticks(items[0].LastWriteTime), Ticks(items[2].LastWriteTime) + 7975 * yearTicks);
  EXPECT_LT(Ticks(items[0].LastWriteTime), Ticks(items[2].LastWriteTime) + 7977 * yearTicks);
}

}  // namespace
}  // namespace qp
