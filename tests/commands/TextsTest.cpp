// The pure text work of the commands: the URL in "svn info", number grouping,
// entry names, the figures of a recursive listing. Runs on every platform.
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "commands/EntryName.h"
#include "commands/InfoUrl.h"
#include "commands/ListingStatistics.h"
#include "commands/NumberFormat.h"
#include "commands/RepositoryInfoAction.h"
#include "frame/CodePage.h"

namespace {

struct TUrlCase {
  const char* Name;
  std::string Output;
  std::optional<std::u16string> Url;
};

TEST(InfoUrlTest, TakesTheLineThatBeginsUrl) {
  const TUrlCase Cases[] = {
      {"CR LF line ends",
       "Path: .\r\nWorking Copy Root Path: /wc\r\nURL: svn://server/repo/trunk\r\nRelative URL: ^/trunk\r\n",
       u"svn://server/repo/trunk"},
      {"LF line ends", "Path: .\nURL: file:///tmp/r/trunk\nRevision: 3\n", u"file:///tmp/r/trunk"},
      {"last line without line feed", "Path: .\nURL:   http://h/r x  ", u"http://h/r x"},
      {"relative URL does not count", "Path: .\nRelative URL: ^/trunk\nURL: svn://a/b\n", u"svn://a/b"},
      {"the first of two", "x\nURL: one\nURL: two\n", u"one"},
      {"case-sensitive", "Path: .\nurl: svn://a/b\n", std::nullopt},
      {"not after a line feed", "URL: svn://a/b\n", std::nullopt},
      {"no URL line at all", "Path: .\nRevision: 3\n", std::nullopt},
      {"empty URL", "Path: .\nURL: \r\nRevision: 3\n", std::nullopt},
      {"empty output", "", std::nullopt},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(qp::FindRepositoryUrl(C.Output), C.Url);
  }
}

#if !QP_WINDOWS
TEST(InfoUrlTest, ConvertsFromTheAnsiCodePage) {
  // The tests run in a UTF-8 locale: UTF-8 is the ANSI code page here.
  EXPECT_EQ(qp::FindRepositoryUrl("a\nURL: file:///tmp/\xE8\xB3\x87\xE6\x96\x99\n"), u"file:///tmp/資料");
}
#endif

TEST(NumberFormatTest, GroupsDigitsInThrees) {
  const struct {
    std::int64_t Value;
    const char16_t* Text;
  } Cases[] = {
      {0, u"0"},
      {7, u"7"},
      {999, u"999"},
      {1000, u"1,000"},
      {4024, u"4,024"},
      {1234567, u"1,234,567"},
      {4294967296, u"4,294,967,296"},
      {-1000, u"-1,000"},
      {std::numeric_limits<std::int64_t>::max(), u"9,223,372,036,854,775,807"},
      {std::numeric_limits<std::int64_t>::min(), u"-9,223,372,036,854,775,808"},
  };
  for (const auto& C : Cases) EXPECT_EQ(qp::GroupThousands(C.Value, u','), C.Text) << C.Value;
  EXPECT_EQ(qp::GroupThousands(1234567, u'.'), u"1.234.567");
}

#if !QP_WINDOWS
// The separator is the locale's when PrepareNumberFormat runs (at load), a
// comma when the locale has none, and stays until the next preparation.
TEST(NumberFormatTest, TakesTheLocalesSeparatorOnceAtPreparation) {
  const std::string Saved = std::setlocale(LC_NUMERIC, nullptr);
  const struct {
    const char* Locale;
    char16_t Separator;
  } Cases[] = {{"C.UTF-8", u','}, {"ja_JP.UTF-8", u','}, {"de_DE.UTF-8", u'.'}, {"C.UTF-8", u','}};
  for (const auto& C : Cases) {
    ASSERT_NE(std::setlocale(LC_NUMERIC, C.Locale), nullptr) << C.Locale << " (scripts/install-deps.sh makes it)";
    qp::PrepareNumberFormat();
    EXPECT_EQ(qp::ThousandsSeparator(), C.Separator) << C.Locale;
  }
  // Taken once: a later change of the locale leaves the separator as it was taken.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  qp::PrepareNumberFormat();
  std::setlocale(LC_NUMERIC, "C.UTF-8");
  EXPECT_EQ(qp::ThousandsSeparator(), u'.');
  EXPECT_EQ(qp::GroupThousands(1234567, qp::ThousandsSeparator()), u"1.234.567");
  qp::PrepareNumberFormat();
  std::setlocale(LC_NUMERIC, Saved.c_str());
}
#endif

TEST(EntryNameTest, ComparesCaseSensitively) {
  EXPECT_TRUE(qp::SameEntryName(u".svn", u".svn"));
  EXPECT_FALSE(qp::SameEntryName(u".SVN", u".svn"));
  EXPECT_FALSE(qp::SameEntryName(u".svn ", u".svn"));
  EXPECT_FALSE(qp::SameEntryName(u".sv", u".svn"));
  EXPECT_TRUE(qp::SameEntryName(u"", u""));
}

TEST(RepositoryInfoTextTest, AppendsTheThreeFiguresRightAfterTheInfoOutput) {
  qp::TListingStatistics Figures;
  Figures.Files = 2;
  Figures.Directories = 1;
  Figures.TotalSize = 4024;
  EXPECT_EQ(qp::RepositoryInfoText("Path: .\r\nURL: x\r\n", Figures),
            u"Path: .\r\nURL: x\r\nFiles: 2\r\nDirectories: 1\r\nTotal Size: 4,024\r\n");
  // Nothing is added between the info output and the figures.
  EXPECT_EQ(qp::RepositoryInfoText("no line end", {}), u"no line endFiles: 0\r\nDirectories: 0\r\nTotal Size: 0\r\n");
}

}  // namespace

namespace {

struct TListingCase {
  const char* Name;
  std::string Listing;
  std::int64_t Files, Directories, TotalSize;
};

TEST(ListingStatisticsTest, CountsTheTreeAsTheClientListsIt) {
  const TListingCase Cases[] = {
      {"empty listing", "", 0, 0, 0},
      // The old layout: the size at characters 18 to 27.
      {"old layout",
       "    123 builder        1024 Apr 17  2006 readme.txt\n"
       "    124 builder        3000 Apr 17  2006 src/main.c\n"
       "    120 builder             Apr 10  2006 src/\n",
       2, 1, 4024},
      // The current layout: a lock column, and "./" for the listed directory.
      {"current layout with lock and ./",
       "      1 root                  Dec 22 03:03 ./\n"
       "      1 root     O      10240 Dec 22 03:03 big\n"
       "      1 root                  Dec 22 03:03 d/\n"
       "      1 root                  Dec 22 03:03 d/e/\n"
       "      1 root                3 Dec 22 03:03 d/e/small\n"
       "      1 root               99 Dec 22 03:03 d/tiny\n",
       3, 2, 10342},
      {"CR LF line ends",
       "      1 root                  Dec 22 03:03 ./\r\n"
       "      2 root               12 Dec 22 03:03 a\r\n"
       "      2 root                  Dec 22 03:03 b/\r\n",
       1, 1, 12},
      {"last line without line feed",
       "      2 root               12 Dec 22 03:03 a\n"
       "      2 root                7 Dec 22 03:03 b",
       2, 0, 19},
      // Localized months widen the date; the size stands before it.
      {"localized dates",
       "      1 root                  12\xE6\x9C\x88 22 03:03 ./\n"
       "      1 root     O      10240 12\xE6\x9C\x88 22 03:03 big\n"
       "      1 root                  12\xE6\x9C\x88 22  2025 d/\n",
       1, 1, 10240},
      {"a file above 4 GB and a total above 4294967295",
       "     10 builder    O 5000000000 Jan  2  2024 disk.img\n"
       "     10 builder      2147483648 Jan  2  2024 half.img\n"
       "     11 builder           1024 Jan  2  2024 small\n",
       3, 0, 7147484672},
      // Wider than its column: the size shifts the rest of the line.
      {"size wider than its column",
       "     10 builder      123456789012 Jan  2  2024 huge\n", 1, 0, 123456789012},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const qp::TListingStatistics F = qp::CountListing(C.Listing);
    EXPECT_EQ(F.Files, C.Files);
    EXPECT_EQ(F.Directories, C.Directories);
    EXPECT_EQ(F.TotalSize, C.TotalSize);
  }
}

// A line of neither layout is read by the size window at characters 18 to 27
// of that line alone: a whole number there is a file of that size, anything
// else (blanks, other text, a line too short to reach it) a directory.
TEST(ListingStatisticsTest, ForeignLinesCountByTheirSizeWindow) {
  const std::string Seventeen(17, '-');  // characters 1 to 17
  const struct {
    const char* Name;
    std::string Line;
    std::int64_t Files, Directories, TotalSize;
  } Cases[] = {
      {"too short to reach the window", "short", 0, 1, 0},
      {"empty line", "", 0, 1, 0},
      {"a number filling the window", Seventeen + "0000004024", 1, 0, 4024},
      {"blanks before the number", Seventeen + "        42 rest", 1, 0, 42},
      {"the window cut by the line end", Seventeen + "   7", 1, 0, 7},
      {"digits before the window do not count", std::string(16, ' ') + "9x", 0, 1, 0},
      {"digits after the window do not count", Seventeen + "        12" + "345", 1, 0, 12},
      {"text in the window", "1234567890123456789 x", 0, 1, 0},
      {"blanks only", std::string(30, ' '), 0, 1, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const qp::TListingStatistics F = qp::CountListing(C.Line + "\n");
    EXPECT_EQ(F.Files, C.Files);
    EXPECT_EQ(F.Directories, C.Directories);
    EXPECT_EQ(F.TotalSize, C.TotalSize);
  }
}

// Sizes are outside text: a total past the 64-bit range stops at its end.
TEST(ListingStatisticsTest, TheTotalDoesNotWrap) {
  std::string Listing;
  for (int I = 0; I < 3; ++I) Listing += "      1 root     4000000000000000000 Dec 22 03:03 f\n";
  const qp::TListingStatistics F = qp::CountListing(Listing);
  EXPECT_EQ(F.Files, 3);
  EXPECT_EQ(F.TotalSize, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
