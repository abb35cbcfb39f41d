// From listing text to host entries: the worked example, the layouts of
// current clients, the array's sizing and the edge cases of names.
#include "browser/ListingParse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "TokyoTime.h"
#include "browser/ListingDate.h"
#include "frame/CodePage.h"

namespace qp {
namespace {

// Joins the two halves into one count that can be compared and subtracted. The cast has to come
// before the shift, as shifting a 32-bit value by 32 is undefined.
std::uint64_t Ticks(const TFileTime& t) { return (std::uint64_t(t.High) << 32) | t.Low; }
// A file time counts in steps of 100 ns, ten million to the second.
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;

// Takes NameLength units and looks for no terminator, because the array can hold leftovers right
// after the name, such as the slash of a directory.
std::string Utf8Name(const TFileItem& Item) {
  return WideToUtf8(std::u16string_view(Item.Name, std::size_t(Item.NameLength)));
}

using test::TTokyoTime;

class WorkedExample : public testing::TestWithParam<const char*> {};

TEST_P(WorkedExample, HoldsFieldForField) {
  const std::string end = GetParam();
  const std::string text = "    123 builder       10240 Apr 17  2006 readme.txt" + end +
                           "    120 builder             Apr 10  2006 docs/" + end;
  // Has to live until ParseListing has turned the dates into times, since the expected times below
  // hold for one zone only. Nothing refers to it again, hence the attribute.
  [[maybe_unused]] TTokyoTime zone;
  TFileArray items;
  ParseListing(text, items);
  ASSERT_EQ(items.Length(), 2);
  const TFileItem& a = items[0];
  const TFileItem& b = items[1];

  EXPECT_EQ(a.NameLength, 10);
  EXPECT_EQ(Utf8Name(a), "readme.txt");
  EXPECT_EQ(b.NameLength, 4);
  EXPECT_EQ(Utf8Name(b), "docs");
  // What the conversion left after the name stays: the slash, then the CR.
  EXPECT_EQ(b.Name[4], u'/');
  if (end == "\r\n") {
    EXPECT_EQ(b.Name[5], u'\r');
  }
  for (const TFileItem* item : {&a, &b}) {
    EXPECT_EQ(item->AltNameLength, item->NameLength);
    // Compares the whole arrays and not just the name, so AltName must also match in the units
    // after it.
    EXPECT_EQ(std::memcmp(item->AltName, item->Name, sizeof item->Name), 0);
    EXPECT_EQ(item->State, 1);
  }
  EXPECT_EQ(a.Size, 10240);
  EXPECT_EQ(b.Size, 0);
  EXPECT_EQ(a.Revision, 123);
  EXPECT_EQ(b.Revision, 120);
  EXPECT_EQ(a.Flags, 0);
  EXPECT_EQ(b.Flags, 0x20);
  EXPECT_EQ(a.Attributes, 0u);
  // Written as a number, like the 0x20 of the flags, so a changed value of the named constants
  // that the other tests use would show here.
  EXPECT_EQ(b.Attributes, 0x10u);
#if !QP_WINDOWS
  // 16 and 9 April 2006, 15:00 UTC.
  EXPECT_EQ(Ticks(a.LastWriteTime), kUnixEpochTicks + 1145199600ULL * kTicksPerSecond);
  // A date with a year has no time of day and reads as midnight in the local zone. Nine hours
  // ahead of UTC, midnight of 10 April is 15:00 on the 9th, and the other file lies exactly 604800
  // seconds later.
  EXPECT_EQ(Ticks(b.LastWriteTime), kUnixEpochTicks + 1144594800ULL * kTicksPerSecond);
#else
  // The system's parser in the system's zone: a week apart, and read.
  EXPECT_EQ(Ticks(a.LastWriteTime) - Ticks(b.LastWriteTime), 7ULL * 86400 * kTicksPerSecond);
  EXPECT_NE(Ticks(a.LastWriteTime), Ticks(kUnreadableDate));
#endif
}

// With "\r\n" the carriage return reaches the parser as the last character of each name, and both
// runs must still give the same names and lengths.
INSTANTIATE_TEST_SUITE_P(LineEnds, WorkedExample, testing::Values("\r\n", "\n"));

TEST(ListingParse, CurrentLayoutGivesEveryEntryButTheListedDirectory) {
  // As svn 1.14 prints it: "./" first, a lock column after the author.
  const std::string text =
      "      2 root                  Dec 22 03:05 ./\n"
      "      2 root     O          3 Dec 22 03:05 a b.txt\n"
      "      1 root                  Dec 22 03:05 dir/\n";
  TFileArray items;
  ParseListing(text, items);
  ASSERT_EQ(items.Length(), 2);
  EXPECT_EQ(Utf8Name(items[0]), "a b.txt");
  EXPECT_EQ(items[0].Size, 3);
  EXPECT_EQ(items[0].Revision, 2);
  EXPECT_EQ(Utf8Name(items[1]), "dir");
  EXPECT_EQ(items[1].Attributes, kAttributeDirectory);
  EXPECT_EQ(items[1].Revision, 1);
  // These dates carry no year, so the test can't state the expected time. It checks that equal
  // texts give equal times, and then that this is not merely the value both get when unreadable.
  EXPECT_EQ(Ticks(items[0].LastWriteTime), Ticks(items[1].LastWriteTime));
  EXPECT_NE(Ticks(items[0].LastWriteTime), Ticks(kUnreadableDate));
}

TEST(ListingParse, Utf8NamesBecomeUtf16WithSurrogatePairs) {
  // The expected names hold only if the ANSI code page is UTF-8. One character is converted as a
  // probe; where its bytes differ, the test is skipped.
  if (WideToAnsi(u"\u65E5") != "\xE6\x97\xA5") GTEST_SKIP() << "the ANSI code page is not UTF-8";
  const std::string text =
      "      2 root                2 Dec 22 03:05 \xE6\x97\xA5\xE6\x9C\xAC.txt\n"
      "      2 root                5 Dec 22 03:05 \xF0\x9F\x98\x80.txt\n";
  TFileArray items;
  ParseListing(text, items);
  ASSERT_EQ(items.Length(), 2);
  EXPECT_EQ(Utf8Name(items[0]), "\xE6\x97\xA5\xE6\x9C\xAC.txt");
  // Lengths count UTF-16 units, not bytes: two characters and ".txt" make 6, though they take ten
  // bytes in the listing.
  EXPECT_EQ(items[0].NameLength, 6);
  // Outside the Basic Multilingual Plane: two units.
  EXPECT_EQ(items[1].NameLength, 6);
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, go into 0xD83D and its lower ten,
  // 0x200, into 0xDE00.
  EXPECT_EQ(items[1].Name[0], 0xD83D);
  EXPECT_EQ(items[1].Name[1], 0xDE00);
}

// An eighth revision digit or an eleventh size digit pushes every later column one place to the
// right, so a reader of fixed offsets would start these names one character early.
TEST(ListingParse, WideColumnsShiftTheRest) {
  const std::string text =
      "12345678 root                3 Dec 22 03:05 eight.txt\n"
      "      7 root       12345678901 Apr 17  2006 big.iso\n"
      "      7 root     O 12345678901 Apr 17  2006 locked.iso\n"
      "      9 root     12345678901 Apr 17  2006 old.iso\n";
  TFileArray items;
  ParseListing(text, items);
  ASSERT_EQ(items.Length(), 4);
  EXPECT_EQ(Utf8Name(items[0]), "eight.txt");
  // 12345678 is 188 times 65536 plus 24910, and the record keeps the 24910.
  EXPECT_EQ(items[0].Revision, std::uint16_t(12345678 & 0xFFFF));
  // 12345678901 doesn't fit in 32 bits, so this also fails if the size is narrowed on its way into
  // the record.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(items[i].Size, 12345678901LL) << i;
  EXPECT_EQ(Utf8Name(items[1]), "big.iso");
  EXPECT_EQ(Utf8Name(items[2]), "locked.iso");
  EXPECT_EQ(Utf8Name(items[3]), "old.iso");
}

// 70000 less 65536 leaves 4464, and -1 becomes 0xFFFF. "  12   " gives 0 because blanks after the
// digits make the number unreadable. Each column is seven wide, so the rest of the line stays
// aligned and the entry keeps its name whatever its revision.
TEST(ListingParse, RevisionIsTheNumberCutTo16BitsOrZero) {
  struct {
    const char* Column;
    std::uint16_t Revision;
  } cases[] = {{"  70000", 4464}, {"   abcd", 0}, {"  12   ", 0}, {"     -1", 0xFFFF}, {"      0", 0}};
  for (const auto& c : cases) {
    TFileArray items;
    ParseListing(std::string(c.Column) + " builder       10240 Apr 17  2006 f\n", items);
    ASSERT_EQ(items.Length(), 1) << c.Column;
    EXPECT_EQ(items[0].Revision, c.Revision) << c.Column;
    EXPECT_EQ(Utf8Name(items[0]), "f") << c.Column;
  }
}

TEST(ListingParse, ArrayEndsAtTheExactCount) {
  const std::string line = "      1 root                3 Dec 22 03:05 f\n";
  // The counts lie at 1024 and just past one and two times that, where an array grown in such
  // steps would have spare elements. Length must not include them.
  for (int count : {0, 1, 1024, 1025, 2049}) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    TFileArray items;
    ParseListing(text, items);
    EXPECT_EQ(items.Length(), count);
    if (count > 0) {
      EXPECT_EQ(Utf8Name(items[count - 1]), "f");
    }
  }
}

TEST(ListingParse, LinesOfNeitherLayoutStillCount) {
  // A short line, an empty line, and a last line without its line feed.
  const std::string text =
      "     42 short\n"
      "\n"
      "      3 root                3 Dec 22 03:05 fine.txt\n"
      "      5 root                3 Dec 22 03:05 cut";
  TFileArray items;
  ParseListing(text, items);
  ASSERT_EQ(items.Length(), 4);
  EXPECT_EQ(items[0].NameLength, 0);
  // The revision is read even from a line that fits no layout, as its first seven characters are
  // still there.
  EXPECT_EQ(items[0].Revision, 42);
  EXPECT_EQ(items[0].State, 1);
  EXPECT_EQ(Ticks(items[0].LastWriteTime), Ticks(kUnreadableDate));
  EXPECT_EQ(items[1].NameLength, 0);
  EXPECT_EQ(items[1].Revision, 0);
  EXPECT_EQ(Utf8Name(items[2]), "fine.txt");
  // This line has all its columns but no line feed. It keeps its revision and size and gets no
  // name, so a listing broken off inside a name doesn't show a shortened one.
  EXPECT_EQ(items[3].NameLength, 0);
  EXPECT_EQ(items[3].Revision, 5);
  EXPECT_EQ(items[3].Size, 3);
}

// The limit of 259 units applies before trimming, so 258 letters with a slash and a carriage
// return are too long, although trimming would make them fit. Trailing blanks and the carriage
// return go first, then one slash.
TEST(ListingParse, NamesLoseTrailingBlanksAndOneSlashAndOverlongOnesAreEmpty) {
  const std::string prefix = "      1 root                  Dec 22 03:05 ";
  struct {
    std::string Name;
    int Length;
    // The slash makes a directory, not the blank size: every line here has a blank size, yet "a
    // \r" is no directory. An overlong name loses its slash along with the rest and counts as none
    // either.
    bool Directory;
  } cases[] = {
      {"   ", 0, false},                       // blanks only
      {"a  \r", 1, false},                     // trailing blanks and CR dropped
      {"d /", 2, true},                        // blanks before the slash stay
      {"dd//", 3, true},                       // only one slash is dropped
      {std::string(258, 'n') + "/\r", 0, false},  // 260 units before trimming
      {std::string(257, 'n') + "/\r", 257, true},
      {std::string(259, 'n'), 259, false},
  };
  for (const auto& c : cases) {
    TFileArray items;
    ParseListing(prefix + c.Name + "\n", items);
    ASSERT_EQ(items.Length(), 1);
    EXPECT_EQ(items[0].NameLength, c.Length) << c.Name.size();
    EXPECT_EQ(items[0].Attributes, c.Directory ? kAttributeDirectory : 0u) << c.Name.size();
    EXPECT_EQ(items[0].Flags, c.Directory ? kFlagDirectory : 0) << c.Name.size();
  }
}

// ParseListing reuses elements the array already has and does not clear them, so fields it doesn't
// write keep their old contents.
TEST(ListingParse, KeptElementsKeepWhatALineDoesNotWrite) {
  TFileArray items;
  items.Resize(2);
  for (int i = 0; i < 2; ++i) {
    std::memset(items[i].Reserved4, 0xAB, sizeof items[i].Reserved4);
    for (auto& unit : items[i].Name) unit = u'x';
  }
  ParseListing("      1 root                3 Dec 22 03:05 ab\n", items);
  ASSERT_EQ(items.Length(), 1);
  EXPECT_EQ(items[0].Reserved4[0], 0xAB);
  EXPECT_EQ(items[0].Reserved4[39], 0xAB);
  EXPECT_EQ(Utf8Name(items[0]), "ab");
  EXPECT_EQ(items[0].Name[2], u'x');
  // Only Name was filled with x beforehand. Finding it here shows that AltName is copied from the
  // whole of Name, leftovers included.
  EXPECT_EQ(items[0].AltName[2], u'x');
}

TEST(ListingParse, SharedArrayIsLeftAlone) {
  TFileArray items;
  ParseListing("      1 root                3 Dec 22 03:05 old\n", items);
  const TFileArray kept = items;
  // Points at the element the copy holds. Reading through it after the second parse shows that
  // this element was neither overwritten nor moved.
  const TFileItem* oldAddress = &kept[0];
  ParseListing("      2 root                3 Dec 22 03:05 new\n      2 root                3 Dec 22 03:05 two\n",
               items);
  EXPECT_EQ(Utf8Name(*oldAddress), "old");
  EXPECT_EQ(kept.Length(), 1);
  EXPECT_EQ(items.Length(), 2);
  EXPECT_EQ(Utf8Name(items[0]), "new");
}

}  // namespace
}  // namespace qp
