// From the client's XML listing to host entries: the fields of each entry,
// names exactly as the repository holds them, one listing per listed URL,
// and documents that must not read as a listing at all.
#include "browser/ListingXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/InfoXml.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using qptest::TXmlEntry;
using qptest::XmlListing;

std::uint64_t Ticks(const TFileTime& t) { return (std::uint64_t(t.High) << 32) | t.Low; }
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;

std::u16string NameOf(const TFileItem& Item) { return std::u16string(Item.Name, std::size_t(Item.NameLength)); }

TXmlListing OnlyListing(const std::string& Xml) {
  std::vector<TXmlListing> lists;
  EXPECT_TRUE(ParseListingXml(Xml, lists));
  EXPECT_EQ(lists.size(), 1u);
  return lists.empty() ? TXmlListing() : lists.front();
}

TEST(ListingXml, EachEntryFillsItsRecord) {
  TXmlEntry file{"readme.txt", false, 10240, 123};
  file.Author = "\u5c71\u7530\u592a\u90ce\u6b21\u90ce\u4e09\u90ce";  // eight characters: never cut
  file.LockOwner = "bob";
  file.Date = "2006-04-17T10:28:15.123456Z";
  TXmlEntry folder{"docs", true, 0, 70000};
  folder.Date = "2006-04-10T00:00:00Z";
  TXmlEntry undated{"undated.bin", false, 5000000000LL, 1};
  undated.Author = "";
  undated.Date = "";
  const TXmlListing listing = OnlyListing(XmlListing("svn://h/r/trunk", {file, folder, undated}));
  EXPECT_EQ(listing.Path, "svn://h/r/trunk");
  ASSERT_EQ(listing.Items.Length(), 3);
  const TFileItem& a = listing.Items[0];
  const TFileItem& b = listing.Items[1];
  const TFileItem& c = listing.Items[2];

  EXPECT_EQ(NameOf(a), u"readme.txt");
  EXPECT_EQ(NameOf(b), u"docs");
  for (const TFileItem* item : {&a, &b, &c}) {
    EXPECT_EQ(item->AltNameLength, item->NameLength);
    EXPECT_EQ(std::memcmp(item->AltName, item->Name, sizeof item->Name), 0);
    EXPECT_EQ(item->State, 1);
  }
  EXPECT_EQ(a.Size, 10240);
  EXPECT_EQ(b.Size, 0);
  EXPECT_EQ(c.Size, 5000000000LL);
  EXPECT_EQ(a.Revision, 123);
  EXPECT_EQ(b.Revision, 70000 & 0xFFFF);  // the record keeps the low 16 bits
  EXPECT_EQ(a.Flags, 0);
  EXPECT_EQ(a.Attributes, 0u);
  EXPECT_EQ(b.Flags, kFlagDirectory);
  EXPECT_EQ(b.Attributes, kAttributeDirectory);
  // UTC as the XML says, to the 100 ns: no local time, no month names.
  EXPECT_EQ(Ticks(a.LastWriteTime), kUnixEpochTicks + 1145269695ULL * kTicksPerSecond + 1234560);
  EXPECT_EQ(Ticks(b.LastWriteTime), kUnixEpochTicks + 1144627200ULL * kTicksPerSecond);
  EXPECT_EQ(Ticks(c.LastWriteTime), Ticks(kUnreadableDate));
}

TEST(ListingXml, NamesArriveUnitForUnitWhateverTheyHold) {
  // Names that a text listing folded, escaped or cut, side by side with the
  // names they were taken for.
  const std::vector<std::string> names = {
      "caf\xC3\xA9.txt",       "cafe\xCC\x81.txt",  "cafe.txt",        "\xE3\x82\xAC.txt",     "\xE3\x82\xAB.txt",
      "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3.txt",  "ABC.txt",         "\xE2\x91\xA0.txt",     "1.txt",
      "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85", "notes ",  "notes",           "  ",
      "\xF0\x9F\x98\x80.txt",  "{U+0041}\xE6\x97\xA5\xE6\x9C\xAC", "a&b<c>\"d\"'e", "./x", ".",
  };
  std::vector<TXmlEntry> entries;
  for (const std::string& n : names) entries.push_back({n});
  const TXmlListing listing = OnlyListing(XmlListing("svn://h/r", entries));
  ASSERT_EQ(listing.Items.Length(), std::int32_t(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(NameOf(listing.Items[std::int32_t(i)]), Utf8ToWide(names[i])) << names[i];
}

TEST(ListingXml, NamesBeyondTheRecordAreEmptyNotCut) {
  const std::string fits(259, 'a');
  std::string wideFits;
  for (int i = 0; i < 129; ++i) wideFits += "\xF0\x9F\x98\x80";  // 258 units
  wideFits += "b";
  const std::vector<TXmlEntry> entries = {
      {fits}, {fits + "a"}, {wideFits}, {wideFits + "c"}, {std::string(1 << 20, 'x')}, {"after"}};
  const TXmlListing listing = OnlyListing(XmlListing("svn://h/r", entries));
  ASSERT_EQ(listing.Items.Length(), 6);
  EXPECT_EQ(listing.Items[0].NameLength, 259);
  EXPECT_EQ(listing.Items[1].NameLength, 0);
  EXPECT_EQ(listing.Items[2].NameLength, 259);
  EXPECT_EQ(listing.Items[3].NameLength, 0);
  EXPECT_EQ(listing.Items[4].NameLength, 0);
  EXPECT_EQ(NameOf(listing.Items[5]), u"after");
}

TEST(ListingXml, OneListingPerListedUrl) {
  const std::string xml = qptest::XmlListing({{"svn://h/r/a", {{"one"}, {"sub", true}}},
                                              {"svn://h/r/empty", {}},
                                              {"svn://h/r/%E8%B3%87%E6%96%99", {{"two"}}}});
  std::vector<TXmlListing> lists;
  lists.push_back({"kept", TFileArray()});
  ASSERT_TRUE(ParseListingXml(xml, lists));
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0].Path, "kept");
  EXPECT_EQ(lists[1].Path, "svn://h/r/a");
  ASSERT_EQ(lists[1].Items.Length(), 2);
  EXPECT_EQ(NameOf(lists[1].Items[1]), u"sub");
  EXPECT_EQ(lists[2].Path, "svn://h/r/empty");
  EXPECT_EQ(lists[2].Items.Length(), 0);
  EXPECT_EQ(lists[3].Path, "svn://h/r/%E8%B3%87%E6%96%99");
  ASSERT_EQ(lists[3].Items.Length(), 1);
  EXPECT_EQ(NameOf(lists[3].Items[0]), u"two");
}

TEST(ListingXml, ArraysEndAtTheExactCount) {
  for (std::size_t count : {0u, 1u, 1024u, 1025u, 5000u}) {
    std::vector<TXmlEntry> entries(count, TXmlEntry{"f"});
    // One list is sized once; two grow by doubling; both end exact.
    const std::string one = XmlListing("svn://h/r", entries);
    const std::string two = qptest::XmlListing({{"svn://h/r", entries}, {"svn://h/s", entries}});
    std::vector<TXmlListing> lists;
    ASSERT_TRUE(ParseListingXml(one, lists));
    ASSERT_TRUE(ParseListingXml(two, lists));
    ASSERT_EQ(lists.size(), 3u);
    for (const TXmlListing& l : lists) EXPECT_EQ(l.Items.Length(), std::int32_t(count));
  }
}

// Documents that are no whole listing: each fails, and nothing is added.
TEST(ListingXml, RefusesWhatIsNoWholeListing) {
  const std::string good = XmlListing("svn://h/r", {{"a.txt", false, 3}, {"d", true}});
  const char* const bad[] = {
      "",
      "<?xml version=\"1.0\"?>",
      "<lists><list path=\"x\"><entry kind=\"file\"><name>a</name></entry></list>",  // root not closed
      "<lists></lists><lists></lists>",
      "<info><entry kind=\"file\"><name>a</name></entry></info>",  // no listing
      "<lists><list path=\"x\"><entry><name>a</name></entry></list></lists>",  // no kind
      "<lists><list path=\"x\"><entry kind=\"link\"><name>a</name></entry></list></lists>",
      "<lists><list path=\"x\"><entry kind=\"file\"><size>1</size></entry></list></lists>",  // no name
      "<lists><list path=\"x\"><entry kind=\"file\"><name>a</name><name>b</name></entry></list></lists>",
      "<lists><list path=\"x\"><entry kind=\"file\"><name>a<b/></name></entry></list></lists>",
      "<lists><list path=\"x\"><entry kind=\"file\"><name>a</nam></entry></list></lists>",
      // A document type of any kind: internal entities, external ones, none.
      "<!DOCTYPE lists [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
      "<lists><list path=\"x\"><entry kind=\"file\"><name>&b;</name></entry></list></lists>",
      "<!DOCTYPE lists [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
      "<lists><list path=\"x\"><entry kind=\"file\"><name>&e;</name></entry></list></lists>",
      "<!DOCTYPE lists SYSTEM \"http://127.0.0.1:9/lists.dtd\"><lists></lists>",
      "<!DOCTYPE lists><lists></lists>",
  };
  for (const char* doc : bad) {
    std::vector<TXmlListing> lists(1);
    EXPECT_FALSE(ParseListingXml(doc, lists)) << doc;
    EXPECT_EQ(lists.size(), 1u) << doc;
  }
  // What the parser itself must refuse: a reference to an entity never
  // declared, a byte that is no UTF-8. Expat refuses both; the reader the
  // Windows tests run on (Wine's) lets them through as text.
  if (!QP_WINDOWS) {
    for (const char* doc : {"<lists><list path=\"x\"><entry kind=\"file\"><name>&bogus;</name></entry></list></lists>",
                            "<lists><list path=\"x\"><entry kind=\"file\"><name>\xFF</name></entry></list></lists>"}) {
      std::vector<TXmlListing> lists;
      EXPECT_FALSE(ParseListingXml(doc, lists)) << doc;
    }
  }
  // Cut anywhere, as a broken connection or a cancel cuts it: never whole.
  // (A cut after the root's end tag would only leave its line feed off.)
  const std::size_t whole = good.rfind("</lists>") + 8;
  for (std::size_t cut = 0; cut < whole; ++cut) {
    std::vector<TXmlListing> lists;
    EXPECT_FALSE(ParseListingXml(std::string_view(good).substr(0, cut), lists)) << cut;
    EXPECT_TRUE(lists.empty());
  }
  std::vector<TXmlListing> lists;
  EXPECT_TRUE(ParseListingXml(good, lists));
}

TEST(ListingXml, TextsTakeTheirEntitiesAndPassOverOthers) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n<lists>\n<list path=\"svn://h/r?a&amp;b\">\n"
      "<entry kind=\"file\"><name>&#x41;&amp;&#12398;<![CDATA[<x>]]></name><size>1</size>"
      "<commit revision=\"5\"><author>x</author><date>2024-01-02T03:04:05Z</date></commit>"
      "<unknown><name>not this</name></unknown></entry>\n</list>\n</lists>\n";
  const TXmlListing listing = OnlyListing(doc);
  EXPECT_EQ(listing.Path, "svn://h/r?a&b");
  ASSERT_EQ(listing.Items.Length(), 1);
  EXPECT_EQ(NameOf(listing.Items[0]), u"A&\u306e<x>");
  EXPECT_EQ(listing.Items[0].Revision, 5);
}

TEST(ListingXml, DatesReadAsUtcToTheHundredNanoseconds) {
  struct TCase {
    const char* Date;
    bool Reads;
    std::uint64_t UnixSeconds;
    std::uint64_t Fraction;  // in 100 ns
  };
  const TCase cases[] = {
      {"1970-01-01T00:00:00.000000Z", true, 0, 0},
      {"2024-02-29T23:59:59.999999Z", true, 1709251199, 9999990},
      {"2026-03-29T01:30:00.5Z", true, 1774747800, 5000000},
      {"2006-04-17T10:28:15.12345678Z", true, 1145269695, 1234567},
      {"1601-01-01T00:00:00Z", true, 0, 0},
      {"2023-02-29T00:00:00Z", false, 0, 0},
      {"2024-13-01T00:00:00Z", false, 0, 0},
      {"2024-01-01T24:00:00Z", false, 0, 0},
      {"2024-01-01T00:00:00", false, 0, 0},
      {"2024-01-01T00:00:00.Z", false, 0, 0},
      {"2024-01-01 00:00:00Z", false, 0, 0},
      {"1600-12-31T23:59:59Z", false, 0, 0},
      {"30828-01-01T00:00:00Z", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const TCase& c : cases) {
    TFileTime t{1, 2};
    EXPECT_EQ(ReadXmlDate(c.Date, t), c.Reads) << c.Date;
    if (!c.Reads) {
      EXPECT_EQ(Ticks(t), Ticks(kUnreadableDate)) << c.Date;
    } else if (std::string(c.Date).rfind("1601", 0) == 0) {
      EXPECT_EQ(Ticks(t), 0u);
    } else {
      EXPECT_EQ(Ticks(t), kUnixEpochTicks + c.UnixSeconds * kTicksPerSecond + c.Fraction) << c.Date;
    }
  }
}

TEST(ListingXml, OnlyOneFileNamedLikeTheUrlMayBeAFile) {
  struct TCase {
    const char* Path;
    std::vector<TXmlEntry> Entries;
    bool Ambiguous;
  };
  const TCase cases[] = {
      {"svn://h/r/a.txt", {{"a.txt"}}, true},
      {"svn://h/r/%E8%B3%87%20%25x", {{"\xE8\xB3\x87 %x"}}, true},
      {"svn://h/r/a.txt", {{"b.txt"}}, false},
      {"svn://h/r/a", {{"a", true}}, false},
      {"svn://h/r/a.txt", {{"a.txt"}, {"b.txt"}}, false},
      {"svn://h/r/a.txt", {}, false},
      {"svn://h/r/%E8%B3%87", {{"%E8%B3%87"}}, false},
  };
  for (const TCase& c : cases) {
    const TXmlListing listing = OnlyListing(XmlListing(c.Path, c.Entries));
    EXPECT_EQ(MayNameAFile(listing), c.Ambiguous) << c.Path;
  }
}

TEST(InfoXml, KindAndUrlOfTheFirstEntry) {
  TXmlInfo info;
  ASSERT_TRUE(ParseInfoXml(qptest::XmlInfo("dir", "svn://h/r/%E8%B3%87"), info));
  EXPECT_EQ(info.Kind, "dir");
  EXPECT_EQ(info.Url, "svn://h/r/%E8%B3%87");
  const std::string two = "<info><entry kind=\"file\"><url>svn://h/a</url></entry>"
                          "<entry kind=\"dir\"><url>svn://h/b</url></entry></info>";
  ASSERT_TRUE(ParseInfoXml(two, info));
  EXPECT_EQ(info.Kind, "file");
  EXPECT_EQ(info.Url, "svn://h/a");
  for (const char* bad : {"", "<info>", "<info></info>", "<lists><entry kind=\"dir\"/></lists>",
                          "<!DOCTYPE info><info><entry kind=\"dir\"/></info>"}) {
    TXmlInfo kept{"k", "u"};
    EXPECT_FALSE(ParseInfoXml(bad, kept)) << bad;
    EXPECT_EQ(kept.Kind, "k");
  }
}

}  // namespace
}  // namespace qp
