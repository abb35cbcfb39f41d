// The pure text work of the commands: the URL in "svn info --xml", number grouping,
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
#include "support/SvnDouble.h"

namespace {

// The URL comes from the XML form, which a translated client writes as any
// other ("URL :" in French, "Nettadresse:" in Norwegian in the text form).
TEST(InfoUrlTest, TakesTheUrlOfTheFirstEntry) {
  const struct {
    const char* Name;
    std::string Output;
    std::optional<std::u16string> Url;
  } Cases[] = {
      {"as the client writes it", qptest::XmlInfo("dir", "svn://server/repo/trunk"), u"svn://server/repo/trunk"},
      {"percent-encoded as written", qptest::XmlInfo("dir", "file:///tmp/%E8%B3%87%E6%96%99"),
       u"file:///tmp/%E8%B3%87%E6%96%99"},
      {"UTF-8 whatever the code page", qptest::XmlInfo("dir", "file:///tmp/\xE8\xB3\x87"), u"file:///tmp/\u8cc7"},
      {"blanks around it trimmed", "<info><entry kind=\"dir\"><url>\n  svn://a/b \r\n</url></entry></info>",
       u"svn://a/b"},
      {"the relative URL does not count",
       "<info><entry kind=\"dir\"><relative-url>^/t</relative-url><url>svn://a/t</url></entry></info>",
       u"svn://a/t"},
      {"the first of two entries",
       "<info><entry kind=\"dir\"><url>one</url></entry><entry kind=\"dir\"><url>two</url></entry></info>", u"one"},
      {"empty URL", "<info><entry kind=\"dir\"><url> </url></entry></info>", std::nullopt},
      {"no entry", "<info></info>", std::nullopt},
      {"the text form", "Path: .\nURL: svn://a/b\n", std::nullopt},
      {"cut short", qptest::XmlInfo("dir", "svn://a/b").substr(0, 60), std::nullopt},
      {"empty output", "", std::nullopt},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(qp::FindRepositoryUrl(C.Output), C.Url);
  }
}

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

using qptest::TXmlEntry;

// What "svn list --xml -R" writes: every entry of the tree with its path
// below the listed folder, each once; the folder itself has none.
TEST(ListingStatisticsTest, CountsTheTreeByKindAndSize) {
  TXmlEntry Locked("big", false, 10240);
  Locked.LockOwner = "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E\xE6\xAC\xA1\xE9\x83\x8E";
  const struct {
    const char* Name;
    std::string Listing;
    std::int64_t Files, Directories, TotalSize;
  } Cases[] = {
      {"no entries", qptest::XmlListing(".", {}), 0, 0, 0},
      {"a tree",
       qptest::XmlListing(".", {Locked, {"d", true}, {"d/e", true}, {"d/e/small", false, 3}, {"d/tiny", false, 99}}),
       3, 2, 10342},
      {"names and sizes that the text form could not hold",
       qptest::XmlListing(".", {{"notes ", false, 1}, {"caf\xC3\xA9", false, 2}, {"  ", true},
                                {"disk.img", false, 5000000000LL}, {"half.img", false, 2147483648LL}}),
       4, 1, 7147483651LL},
      {"every list of the run",
       qptest::XmlListing({{"a", {{"x", false, 5}}}, {"b", {{"y", false, 6}, {"z", true}}}}), 2, 1, 11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    qp::TListingStatistics F;
    ASSERT_TRUE(qp::CountListing(C.Listing, F));
    EXPECT_EQ(F.Files, C.Files);
    EXPECT_EQ(F.Directories, C.Directories);
    EXPECT_EQ(F.TotalSize, C.TotalSize);
  }
}

// A listing that does not read whole gives no figures: never those of a part
// of the tree.
TEST(ListingStatisticsTest, NoFiguresFromAListingCutShort) {
  const std::string Whole = qptest::XmlListing(".", {{"a", false, 1}, {"b", true}});
  for (const std::string& Bad : {std::string(), Whole.substr(0, Whole.size() / 2), std::string("Files: 3\n"),
                                 "<!DOCTYPE lists>" + Whole.substr(Whole.find("<lists>"))}) {
    qp::TListingStatistics F;
    F.Files = 42;
    EXPECT_FALSE(qp::CountListing(Bad, F)) << Bad;
    EXPECT_EQ(F.Files, 42);
  }
}

// Sizes are outside text: a total past the 64-bit range stops at its end.
TEST(ListingStatisticsTest, TheTotalDoesNotWrap) {
  const TXmlEntry Huge("f", false, 4000000000000000000LL);
  qp::TListingStatistics F;
  ASSERT_TRUE(qp::CountListing(qptest::XmlListing(".", {Huge, Huge, Huge}), F));
  EXPECT_EQ(F.Files, 3);
  EXPECT_EQ(F.TotalSize, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
