// The two layouts of a verbose listing line, read column by column.
#include "browser/ListingLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qp {
namespace {

// The expected columns carry their padding, because the test compares slices of the line and not
// values: a size of 3 is nine blanks and a digit, and a directory's size is ten blanks. A carriage
// return at the line's end stays on the name.
struct TLineCase {
  const char* What;
  std::string Line;
  const char* Revision;
  const char* Size;
  const char* Date;
  const char* Name;
};

// A case shows as what it is about ("fixed dir, CR"), in the test's name and
// its messages, not as its bytes, which would make each name hundreds of
// characters long.
void PrintTo(const TLineCase& c, std::ostream* out) { *out << c.What; }

class ListingLineLayouts : public testing::TestWithParam<TLineCase> {};

// Offsets alone can't read the current layout, since a long author moves what follows. After
// "root" the lock letter stands at offset 17 (seven for the revision, a blank, eight for the
// author, a blank); after the 16-letter author it stands at 25. A Japanese month adds two bytes to
// the 12 of an English date, which moves the name again.
TEST_P(ListingLineLayouts, ReadsEveryColumnOfBothLayouts) {
  const TLineCase& c = GetParam();
  TListingColumns cols;
  // A refused line ends the case here, as its columns would say nothing about the layout.
  ASSERT_TRUE(ReadListingColumns(c.Line, cols)) << c.What;
  EXPECT_EQ(cols.Revision, c.Revision) << c.What;
  EXPECT_EQ(cols.Size, c.Size) << c.What;
  EXPECT_EQ(cols.Date, c.Date) << c.What;
  EXPECT_EQ(cols.Name, c.Name) << c.What;
}

// Lines as old and current clients print them, under the C and the Japanese
// locale ("12月" and " 4月" are localized month names, 14-byte dates).
INSTANTIATE_TEST_SUITE_P(
    Layouts, ListingLineLayouts,
    testing::Values(
        TLineCase{"fixed file", "    123 builder       10240 Apr 17  2006 readme.txt", "    123", "     10240",
                  "Apr 17  2006", "readme.txt"},
        TLineCase{"fixed dir, CR", "    120 builder             Apr 10  2006 docs/\r", "    120", "          ",
                  "Apr 10  2006", "docs/\r"},
        TLineCase{"current file", "      2 root                3 Dec 22 03:05 a b.txt", "      2", "         3",
                  "Dec 22 03:05", "a b.txt"},
        TLineCase{"current locked", "      2 root     O          3 Dec 22 03:05 a b.txt", "      2",
                  "         3", "Dec 22 03:05", "a b.txt"},
        TLineCase{"current, author cut at 16", "      1 abcdefghijklmnop O         42 Dec 22 04:35 f", "      1",
                  "        42", "Dec 22 04:35", "f"},
        TLineCase{"current dir", "      1 root                  Dec 22 03:05 dir/", "      1", "          ",
                  "Dec 22 03:05", "dir/"},
        TLineCase{"current itself", "      1 root                  Dec 22 03:05 ./", "      1", "          ",
                  "Dec 22 03:05", "./"},
        TLineCase{"ja recent", "      2 root     O          3 12\xE6\x9C\x88 22 03:05 a b.txt", "      2",
                  "         3", "12\xE6\x9C\x88 22 03:05", "a b.txt"},
        TLineCase{"ja old year, dir", "      2 root                   4\xE6\x9C\x88 17  2025 d/", "      2",
                  "          ", " 4\xE6\x9C\x88 17  2025", "d/"},
        TLineCase{"fixed, ja date", "    123 builder       10240  4\xE6\x9C\x88 17  2025 x", "    123", "     10240",
                  " 4\xE6\x9C\x88 17  2025", "x"},
        TLineCase{"8-digit revision", "12345678 root                3 Dec 22 03:05 f", "12345678", "         3",
                  "Dec 22 03:05", "f"},
        TLineCase{"11-digit size, current", "      7 root       12345678901 Dec 22 03:05 big.iso", "      7",
                  "12345678901", "Dec 22 03:05", "big.iso"},
        TLineCase{"11-digit size, locked", "      7 root     O 12345678901 Dec 22 03:05 big.iso", "      7",
                  "12345678901", "Dec 22 03:05", "big.iso"},
        TLineCase{"11-digit size, fixed", "      7 root     12345678901 Dec 22 03:05 big.iso", "      7",
                  "12345678901", "Dec 22 03:05", "big.iso"},
        TLineCase{"10-digit size, fixed", "      7 root     1234567890 Dec 22 03:05 g", "      7", "1234567890",
                  "Dec 22 03:05", "g"},
        TLineCase{"name that looks like a date", "      2 root                3 Dec 22 03:05 Jan 01 10:00 x",
                  "      2", "         3", "Dec 22 03:05", "Jan 01 10:00 x"},
        TLineCase{"blanks in name and author", "      2 a b c d             3 Dec 22 03:05   lead", "      2",
                  "         3", "Dec 22 03:05", "  lead"},
        TLineCase{"dir, date of digits", "      2 root                  12\xE6\x9C\x88 22 03:05 d/", "      2",
                  "          ", "12\xE6\x9C\x88 22 03:05", "d/"},
        TLineCase{"unknown date form, fixed 12", "      2 root                3 abcdefghijkl n", "      2",
                  "         3", "abcdefghijkl", "n"}));

TEST(ListingLine, RejectsLinesOfNeitherLayout) {
  // The first three end before any date. The fourth is 40 characters long, which completes the
  // fixed layout's date at offset 39 but leaves no name at 41. The fifth has all its columns in
  // place and fails on the letter inside its size.
  const char* lines[] = {
      "",
      "short",
      "    123 builder",
      "    123 builder       10240 Apr 17  2006",  // nothing after the date
      "    123 builder       1x240 Apr 17  2006 f",
      "svn: warning: W160013: path not found",
  };
  for (const char* line : lines) {
    TListingColumns cols;
    // Only the result is checked: what a refused line leaves in the columns is not part of the
    // rule, so callers can't count on it.
    EXPECT_FALSE(ReadListingColumns(line, cols)) << '"' << line << '"';
  }
}

// The answer depends on the name alone, so the other columns stay unset here. The form with a
// carriage return has to count too, because ReadListingColumns leaves that character on the name.
TEST(ListingLine, OnlyDotSlashWithOrWithoutItsCRIsTheListedDirectory) {
  TListingColumns cols;
  cols.Name = "./";
  EXPECT_TRUE(IsListedDirectoryItself(cols));
  cols.Name = "./\r";
  EXPECT_TRUE(IsListedDirectoryItself(cols));
  // "./x" would pass a test of the first two characters, and " ./" one that trims first. The whole
  // name has to match.
  for (const char* other : {".", "../", "./x", "", " ./"}) {
    cols.Name = other;
    EXPECT_FALSE(IsListedDirectoryItself(cols)) << other;
  }
}

// Blanks may lead but not trail, and a sign needs a digit after it. The borders come in pairs:
// 9223372036854775807 reads and one more fails, so an overflowing number is neither wrapped nor
// held at the limit.
TEST(ListingLine, ReadsWholeNumbersWithinInt64AndNothingElse) {
  struct {
    const char* Field;
    bool Reads;
    std::int64_t Value;
  } cases[] = {
      {"    123", true, 123},
      {"70000", true, 70000},
      {"  -5", true, -5},
      {"+7", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"", false, 0},
      {"       ", false, 0},
      {"-", false, 0},
      {"12 ", false, 0},
      {"1 2", false, 0},
      {"abc", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 42, so a failure that returned false without writing 0 to the value would
    // show.
    std::int64_t v = 42;
    EXPECT_EQ(ReadWholeNumber(c.Field, v), c.Reads) << '"' << c.Field << '"';
    EXPECT_EQ(v, c.Value) << '"' << c.Field << '"';
  }
}

TEST(ListingLine, FixedColumnsStopAtTheLineEnd) {
  // This line is 31 characters long and the date column starts at offset 28, so the date is the
  // three characters left. Nothing judges the cut columns: a partial date is handed over as it is.
  TListingColumns c = FixedColumnsOf("    123 builder       10240 Apr");
  EXPECT_EQ(c.Revision, "    123");
  EXPECT_EQ(c.Size, "     10240");
  EXPECT_EQ(c.Date, "Apr");
  EXPECT_TRUE(c.Name.empty());
  // Shorter than even the seven characters of the revision: that column takes what there is, and
  // the later ones start past the end and must come out empty.
  c = FixedColumnsOf("12");
  EXPECT_EQ(c.Revision, "12");
  EXPECT_TRUE(c.Size.empty());
  EXPECT_TRUE(c.Date.empty());
}

}  // namespace
}  // namespace qp
