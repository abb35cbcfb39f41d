// The date texts of a listing, read by our own parser (POSIX).
#include "browser/ListingDate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "TokyoTime.h"

namespace qp {
namespace {

std::int64_t UnixOf(const TFileTime& t) {
  const std::uint64_t ticks = (std::uint64_t(t.High) << 32) | t.Low;
  return std::int64_t(ticks / 10000000ULL) - 11644473600LL;
}

// UTC seconds of a calendar moment given in UTC.
std::int64_t Utc(int Y, int M, int D, int h, int m) {
  std::tm tm{};
  tm.tm_year = Y - 1900;
  tm.tm_mon = M - 1;
  tm.tm_mday = D;
  tm.tm_hour = h;
  tm.tm_min = m;
  return std::int64_t(timegm(&tm));
}

// Every case reads in Tokyo time, nine hours ahead of UTC.
class ListingDates : public testing::Test {
 protected:
  test::TTokyoTime Zone;
};

TEST_F(ListingDates, BothFormsReadAsLocalTimeIntoUtc) {
  const std::int64_t now = Utc(2026, 12, 22, 3, 0);
  struct {
    const char* Text;
    std::int64_t Expected;
  } cases[] = {
      {"Apr 17  2006", Utc(2006, 4, 16, 15, 0)},
      {"Dec 22 02:26", Utc(2026, 12, 21, 17, 26)},
      {"dec 22 02:26", Utc(2026, 12, 21, 17, 26)},
      {"Jun 30 23:59", Utc(2026, 6, 30, 14, 59)},   // half a year back
      {"Feb 28 10:00", Utc(2027, 2, 28, 1, 0)},     // a little ahead: next year
      {"Jan  5  1990", Utc(1990, 1, 4, 15, 0)},
      {"  Apr 17  2006", Utc(2006, 4, 16, 15, 0)},  // padded to its column
  };
  for (const auto& c : cases) {
    TFileTime t{};
    EXPECT_TRUE(ReadListingDateAt(c.Text, now, t)) << c.Text;
    EXPECT_EQ(UnixOf(t), c.Expected) << c.Text;
  }
}

TEST_F(ListingDates, YearlessDatesTakeTheNearestYearAcrossItsTurn) {
  // Early January: a December date is last year's.
  TFileTime t{};
  ASSERT_TRUE(ReadListingDateAt("Dec 30 10:00", Utc(2027, 1, 5, 0, 0), t));
  EXPECT_EQ(UnixOf(t), Utc(2026, 12, 30, 1, 0));
  // Late December: a January date is next year's.
  ASSERT_TRUE(ReadListingDateAt("Jan  2 10:00", Utc(2026, 12, 30, 0, 0), t));
  EXPECT_EQ(UnixOf(t), Utc(2027, 1, 2, 1, 0));
}

TEST_F(ListingDates, TextsThatDoNotReadGiveTheDefinedTime) {
  const char* texts[] = {"", "            ", "Foo 17  2006", "Apr 32  2006", "Feb 30  2006", "Apr 17 25:00",
                         "Apr 17 10:61", "Apr17  2006", "17 Apr 2006", "Apr 17  20x6", "Apr 17  1600"};
  for (const char* text : texts) {
    TFileTime t{1, 2};
    EXPECT_FALSE(ReadListingDateAt(text, Utc(2026, 12, 22, 0, 0), t)) << '"' << text << '"';
    EXPECT_EQ(t.Low, kUnreadableDate.Low) << text;
    EXPECT_EQ(t.High, kUnreadableDate.High) << text;
  }
  TFileTime t{};
  ReadListingDateAt("nonsense", 0, t);
  EXPECT_EQ(UnixOf(t), 0);  // 1 January 1970, 00:00 UTC
}

TEST_F(ListingDates, JapaneseMonthNamesReadToTheSameTimeAsEnglishOnes) {
  const std::string old = std::setlocale(LC_TIME, nullptr);
  ASSERT_NE(std::setlocale(LC_TIME, "ja_JP.UTF-8"), nullptr) << "no ja_JP.UTF-8 locale (scripts/install-deps.sh makes it)";
  TFileTime recent{}, older{}, english{};
  const bool a = ReadListingDateAt("12\xE6\x9C\x88 22 02:37", Utc(2026, 12, 22, 3, 0), recent);
  const bool b = ReadListingDateAt(" 4\xE6\x9C\x88 17  2025", 0, older);
  const bool c = ReadListingDateAt("Apr 17  2025", 0, english);  // English names still read
  std::setlocale(LC_TIME, old.c_str());
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(UnixOf(recent), Utc(2026, 12, 21, 17, 37));
  EXPECT_EQ(UnixOf(older), Utc(2025, 4, 16, 15, 0));
  EXPECT_EQ(UnixOf(english), UnixOf(older));
}

}  // namespace
}  // namespace qp
