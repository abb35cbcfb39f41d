// From the client's XML listing to host entries: the fields of each entry,
// names exactly as the repository holds them, one listing per listed URL,
// and documents that must not read as a listing at all.
#include "browser/ListingXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/InfoXml.h"
#include "browser/RepositoryUrl.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using qptest::TXmlEntry;
using qptest::XmlListing;

// High must widen to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and Low 0 give 4294967296. The sum counts 100 ns steps from 1 January 1601, so two times
// compare as plain numbers.
std::uint64_t Ticks(const TFileTime& t) { return (std::uint64_t(t.High) << 32) | t.Low; }
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;
// The 11644473600 seconds from 1601 to 1970, times 10000000 ticks. Adding it to Unix seconds in
// ticks gives the expected file time.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;

// The length comes from NameLength, not from a search for a terminator, so a wrong length fails
// the comparison as surely as a wrong character.
std::u16string NameOf(const TFileItem& Item) { return std::u16string(Item.Name, std::size_t(Item.NameLength)); }

// The checks are EXPECT because gtest's ASSERT macros can only stand in functions returning void.
// After a failed parse the caller gets an empty listing, so tests that index into Items assert its
// length first.
TXmlListing OnlyListing(const std::string& Xml) {
  std::vector<TXmlListing> Lists;
  EXPECT_TRUE(ParseListingXml(Xml, Lists));
  EXPECT_EQ(Lists.size(), 1u);
  return Lists.empty() ? TXmlListing() : Lists.front();
}

TEST(ListingXml, EachEntryFillsItsRecord) {
  TXmlEntry File{"readme.txt", false, 10240, 123};
  File.Author = "\u5c71\u7530\u592a\u90ce\u6b21\u90ce\u4e09\u90ce";  // eight characters: never cut
  File.LockOwner = "bob";
  File.Date = "2006-04-17T10:28:15.123456Z";
  // Revision 70000 lies past 65535, so the check below can tell the kept low bits, 4464, from the
  // full number.
  TXmlEntry Folder{"docs", true, 0, 70000};
  Folder.Date = "2006-04-10T00:00:00Z";
  // The size is larger than 32 bits can hold: cut to 32 bits, 5000000000 would read as 705032704.
  TXmlEntry Undated{"undated.bin", false, 5000000000LL, 1};
  Undated.Author = "";
  Undated.Date = "";
  const TXmlListing Listing = OnlyListing(XmlListing("svn://h/r/trunk", {File, Folder, Undated}));
  EXPECT_EQ(Listing.Path, "svn://h/r/trunk");
  ASSERT_EQ(Listing.Items.Length(), 3);
  const TFileItem& a = Listing.Items[0];
  const TFileItem& b = Listing.Items[1];
  const TFileItem& c = Listing.Items[2];

  EXPECT_EQ(NameOf(a), u"readme.txt");
  EXPECT_EQ(NameOf(b), u"docs");
  for (const TFileItem* Item : {&a, &b, &c}) {
    EXPECT_EQ(Item->AltNameLength, Item->NameLength);
    // The whole buffers are compared, so the units after the end of the name must agree too, not
    // just the NameLength ones in use.
    EXPECT_EQ(std::memcmp(Item->AltName, Item->Name, sizeof Item->Name), 0);
    EXPECT_EQ(Item->State, 1);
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
  // Midnight UTC on 10 April 2006, exactly 13248 days of 86400 seconds after the Unix epoch. A
  // shift by the local zone would show as whole hours here.
  EXPECT_EQ(Ticks(b.LastWriteTime), kUnixEpochTicks + 1144627200ULL * kTicksPerSecond);
  // An entry without a date still reads; its time becomes the fixed kUnreadableDate instead of
  // failing the whole listing.
  EXPECT_EQ(Ticks(c.LastWriteTime), Ticks(kUnreadableDate));
}

TEST(ListingXml, NamesArriveUnitForUnitWhateverTheyHold) {
  // Names that a text listing folded, escaped or cut, side by side with the
  // names they were taken for.
  const std::vector<std::string> Names = {
      "caf\xC3\xA9.txt",       "cafe\xCC\x81.txt",  "cafe.txt",        "\xE3\x82\xAC.txt",     "\xE3\x82\xAB.txt",
      "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3.txt",  "ABC.txt",         "\xE2\x91\xA0.txt",     "1.txt",
      "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85", "notes ",  "notes",           "  ",
      "\xF0\x9F\x98\x80.txt",  "{U+0041}\xE6\x97\xA5\xE6\x9C\xAC", "a&b<c>\"d\"'e", "./x", ".",
  };
  std::vector<TXmlEntry> Entries;
  for (const std::string& n : Names) Entries.push_back({n});
  const TXmlListing Listing = OnlyListing(XmlListing("svn://h/r", Entries));
  ASSERT_EQ(Listing.Items.Length(), std::int32_t(Names.size()));
  // Records pair with names by position, so a changed order fails as well as a changed name. The
  // first two names look alike on screen but hold 8 and 9 units, the second spelling its accent as
  // a separate character; folding one into the other would show here.
  for (std::size_t i = 0; i < Names.size(); ++i)
    EXPECT_EQ(NameOf(Listing.Items[std::int32_t(i)]), Utf8ToWide(Names[i])) << Names[i];
}

TEST(ListingXml, NamesBeyondTheRecordAreEmptyNotCut) {
  // 259 units is the longest name a record takes; one more and the name comes back empty.
  const std::string Fits(259, 'a');
  std::string WideFits;
  // Each of these characters is four bytes in UTF-8 but two units in UTF-16. With the "b" the name
  // is 517 bytes and 259 units, which fits only if the limit counts units.
  for (int i = 0; i < 129; ++i) WideFits += "\xF0\x9F\x98\x80";  // 258 units
  WideFits += "b";
  const std::vector<TXmlEntry> Entries = {
      {Fits}, {Fits + "a"}, {WideFits}, {WideFits + "c"}, {std::string(1 << 20, 'x')}, {"after"}};
  const TXmlListing Listing = OnlyListing(XmlListing("svn://h/r", Entries));
  ASSERT_EQ(Listing.Items.Length(), 6);
  EXPECT_EQ(Listing.Items[0].NameLength, 259);
  EXPECT_EQ(Listing.Items[1].NameLength, 0);
  EXPECT_EQ(Listing.Items[2].NameLength, 259);
  EXPECT_EQ(Listing.Items[3].NameLength, 0);
  EXPECT_EQ(Listing.Items[4].NameLength, 0);
  // The entry behind the megabyte-long name must arrive intact: a name that does not fit costs its
  // own record the name, and neither ends the listing nor shifts later records.
  EXPECT_EQ(NameOf(Listing.Items[5]), u"after");
}

TEST(ListingXml, OneListingPerListedUrl) {
  const std::string Xml = qptest::XmlListing({{"svn://h/r/a", {{"one"}, {"sub", true}}},
                                              {"svn://h/r/empty", {}},
                                              {"svn://h/r/%E8%B3%87%E6%96%99", {{"two"}}}});
  std::vector<TXmlListing> Lists;
  // An element already in the vector shows that the parser appends its listings and leaves earlier
  // ones alone.
  Lists.push_back({"kept", TFileArray()});
  ASSERT_TRUE(ParseListingXml(Xml, Lists));
  ASSERT_EQ(Lists.size(), 4u);
  EXPECT_EQ(Lists[0].Path, "kept");
  EXPECT_EQ(Lists[1].Path, "svn://h/r/a");
  ASSERT_EQ(Lists[1].Items.Length(), 2);
  EXPECT_EQ(NameOf(Lists[1].Items[1]), u"sub");
  EXPECT_EQ(Lists[2].Path, "svn://h/r/empty");
  // A list element without entries still yields a listing, so an empty folder can be told from a
  // URL that was not listed.
  EXPECT_EQ(Lists[2].Items.Length(), 0);
  // The path keeps its percent escapes as they stood in the XML, while the entry names are plain
  // text. Code that compares the two has to decode first.
  EXPECT_EQ(Lists[3].Path, "svn://h/r/%E8%B3%87%E6%96%99");
  ASSERT_EQ(Lists[3].Items.Length(), 1);
  EXPECT_EQ(NameOf(Lists[3].Items[0]), u"two");
}

TEST(ListingXml, ArraysEndAtTheExactCount) {
  // 1024 and 1025 lie on either side of a power of two: room that doubles in such steps is exactly
  // full at the first and nearly half spare at the second, where a missing final trim would show.
  for (std::size_t Count : {0u, 1u, 1024u, 1025u, 5000u}) {
    std::vector<TXmlEntry> Entries(Count, TXmlEntry{"f"});
    // One list is sized once; two grow by doubling; both end exact.
    const std::string One = XmlListing("svn://h/r", Entries);
    const std::string Two = qptest::XmlListing({{"svn://h/r", Entries}, {"svn://h/s", Entries}});
    std::vector<TXmlListing> Lists;
    ASSERT_TRUE(ParseListingXml(One, Lists));
    ASSERT_TRUE(ParseListingXml(Two, Lists));
    // One listing from the first document and two from the second, since both calls append to the
    // same vector.
    ASSERT_EQ(Lists.size(), 3u);
    for (const TXmlListing& l : Lists) EXPECT_EQ(l.Items.Length(), std::int32_t(Count));
  }
}

// Documents that are no whole listing: each fails, and nothing is added.
TEST(ListingXml, RefusesWhatIsNoWholeListing) {
  const std::string Good = XmlListing("svn://h/r", {{"a.txt", false, 3}, {"d", true}});
  const char* const Bad[] = {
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
  for (const char* Doc : Bad) {
    // Starting with one element tells a parse that adds nothing from one that adds a partial list,
    // which would leave 2, or clears the vector, which would leave 0.
    std::vector<TXmlListing> Lists(1);
    EXPECT_FALSE(ParseListingXml(Doc, Lists)) << Doc;
    EXPECT_EQ(Lists.size(), 1u) << Doc;
  }
  // What the parser itself must refuse: a reference to an entity never
  // declared, a byte that is no UTF-8. Expat refuses both; the reader the
  // Windows tests run on (Wine's) lets them through as text.
  if (!QP_WINDOWS) {
    // The second document holds the byte FF, which cannot occur anywhere in UTF-8.
    for (const char* Doc : {"<lists><list path=\"x\"><entry kind=\"file\"><name>&bogus;</name></entry></list></lists>",
                            "<lists><list path=\"x\"><entry kind=\"file\"><name>\xFF</name></entry></list></lists>"}) {
      std::vector<TXmlListing> Lists;
      EXPECT_FALSE(ParseListingXml(Doc, Lists)) << Doc;
    }
  }
  // Cut anywhere, as a broken connection or a cancel cuts it: never whole.
  // (A cut after the root's end tag would only leave its line feed off.)
  const std::size_t Whole = Good.rfind("</lists>") + 8;
  // Whole is the offset just past the root's end tag, 8 being the length of "</lists>". The
  // longest cut therefore lacks only the final ">", and the shortest is the empty text.
  for (std::size_t Cut = 0; Cut < Whole; ++Cut) {
    std::vector<TXmlListing> Lists;
    EXPECT_FALSE(ParseListingXml(std::string_view(Good).substr(0, Cut), Lists)) << Cut;
    EXPECT_TRUE(Lists.empty());
  }
  std::vector<TXmlListing> Lists;
  // The uncut document has to read; otherwise the loop above would pass for a reason that has
  // nothing to do with the cuts.
  EXPECT_TRUE(ParseListingXml(Good, Lists));
}

// A listing read as it streams gives what the whole document gives, however
// it is cut into pieces; a list past the bound loses its records alone.
TEST(ListingXml, AStreamReadsInAnyPiecesAndBoundsEachList) {
  const std::string Xml = qptest::XmlListing({{"svn://h/r/a", {{"one", false, 5}, {"sub", true}, {"\xE8\xB3\x87"}}},
                                              {"svn://h/r/b", {{"two"}}}});
  std::vector<TXmlListing> Whole;
  ASSERT_TRUE(ParseListingXml(Xml, Whole));
  // Pieces of one byte split every tag, and also the three-byte character in the third name, so
  // the stream must carry unfinished input from one Feed to the next. The last size hands over
  // everything at once.
  for (std::size_t Piece : {std::size_t(1), std::size_t(7), std::size_t(64), Xml.size()}) {
    // The bound of 100 is far above the three entries of the longer list, so no records are
    // dropped and the results can match in full.
    TListingStream Stream(100);
    // substr shortens the last piece to what is left, so Piece need not divide the document's
    // length.
    for (std::size_t At = 0; At < Xml.size(); At += Piece) ASSERT_TRUE(Stream.Feed(std::string_view(Xml).substr(At, Piece)));
    std::vector<TXmlListing> Lists;
    ASSERT_TRUE(Stream.End(Lists)) << Piece;
    ASSERT_EQ(Lists.size(), Whole.size());
    for (std::size_t L = 0; L < Lists.size(); ++L) {
      EXPECT_EQ(Lists[L].Path, Whole[L].Path);
      ASSERT_EQ(Lists[L].Items.Length(), Whole[L].Items.Length());
      // Records are compared as raw bytes, including the name buffers behind the names' ends. A
      // record with leftover bytes in its unused parts would fail here even if its fields were
      // right.
      EXPECT_EQ(std::memcmp(Lists[L].Items.Data(), Whole[L].Items.Data(),
                            sizeof(TFileItem) * std::size_t(Lists[L].Items.Length())), 0);
    }
  }
  // With a bound of 2, the first list's three entries are too many and the second's single one
  // fits. The bound applies to each list by itself: the four entries together do not cost the
  // second list its records.
  TListingStream Bounded(2);
  ASSERT_TRUE(Bounded.Feed(Xml));
  // The flag is already up before End, so a caller can learn of it while the stream is still being
  // fed.
  EXPECT_TRUE(Bounded.TooLarge());
  std::vector<TXmlListing> Lists;
  // Passing the bound is no parse error: End succeeds, and the list concerned keeps its place and
  // path but is marked TooLarge with no items.
  ASSERT_TRUE(Bounded.End(Lists));
  ASSERT_EQ(Lists.size(), 2u);
  EXPECT_TRUE(Lists[0].TooLarge);
  EXPECT_EQ(Lists[0].Items.Length(), 0);
  EXPECT_FALSE(Lists[1].TooLarge);
  EXPECT_EQ(Lists[1].Items.Length(), 1);
  // Cut short or broken, it never reads whole, and nothing is handed out.
  for (const std::string& Bad : {Xml.substr(0, Xml.size() / 2), std::string("<lists><list path=\"x\"></lists>")}) {
    TListingStream Stream(100);
    // Feed's answer is left unchecked, because a document cut in half may look fine up to its last
    // byte. Only End can say that the whole was read.
    Stream.Feed(Bad);
    std::vector<TXmlListing> None;
    EXPECT_FALSE(Stream.End(None));
    EXPECT_TRUE(None.empty());
  }
}

// A list's path, as the client writes it, against the URL it was asked for.
TEST(ListingXml, AListsPathNamesTheUrlItWasAskedFor) {
  struct TCase {
    // Percent-escaped UTF-8, as the XML carries it.
    const char* Listed;
    // Spaces and non-ASCII letters stand as themselves here, but a "%" in a name is still written
    // %25.
    const char16_t* Asked;
    bool Same;
  } const Cases[] = {
      {"svn://h/r/a%20b", u"svn://h/r/a b", true},
      {"svn://h/r/p%25x", u"svn://h/r/p%25x", true},  // a name holding "%", as ChildUrl writes it
      {"svn://h/r/%E8%B3%87%E6%96%99", u"svn://h/r/\u8CC7\u6599", true},
      {"svn://localhost:3690/r/d", u"SVN://LocalHost:3690/r/d/", true},
      {"svn://h/r/D", u"svn://h/r/d", false},  // paths keep their case
      {"svn://h/r/d", u"svn://h/r/d2", false},
      {"svn://h/r", u"svn://h/r/d", false},
  };
  // Scheme and host compare without regard to case and one final "/" is ignored, while the path
  // must match exactly. The last two rows show that a common beginning is not enough, in either
  // direction.
  for (const TCase& C : Cases) EXPECT_EQ(SameUrl(C.Listed, C.Asked), C.Same) << C.Listed;
}

TEST(ListingXml, TextsTakeTheirEntitiesAndPassOverOthers) {
  const std::string Doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n<lists>\n<list path=\"svn://h/r?a&amp;b\">\n"
      "<entry kind=\"file\"><name>&#x41;&amp;&#12398;<![CDATA[<x>]]></name><size>1</size>"
      "<commit revision=\"5\"><author>x</author><date>2024-01-02T03:04:05Z</date></commit>"
      "<unknown><name>not this</name></unknown></entry>\n</list>\n</lists>\n";
  const TXmlListing Listing = OnlyListing(Doc);
  EXPECT_EQ(Listing.Path, "svn://h/r?a&b");
  ASSERT_EQ(Listing.Items.Length(), 1);
  // Four pieces join into one name: &#x41; is "A", &amp; is "&", &#12398; is U+306E, and the CDATA
  // section gives "<x>" without reading it as a tag. The name inside the unknown element does not
  // count; a second name of the entry's own would have failed the document.
  EXPECT_EQ(NameOf(Listing.Items[0]), u"A&\u306e<x>");
  EXPECT_EQ(Listing.Items[0].Revision, 5);
}

TEST(ListingXml, DatesReadAsUtcToTheHundredNanoseconds) {
  struct TCase {
    const char* Date;
    bool Reads;
    std::uint64_t UnixSeconds;
    // Seven digits' worth: ".5" becomes 5000000, and ".12345678" becomes 1234567, its eighth digit
    // dropped rather than rounded up.
    std::uint64_t Fraction;  // in 100 ns
  };
  const TCase Cases[] = {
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
  for (const TCase& c : Cases) {
    // Nonzero starting values show that a date that does not read overwrites the time with
    // kUnreadableDate instead of leaving it as it was.
    TFileTime t{1, 2};
    EXPECT_EQ(ReadXmlDate(c.Date, t), c.Reads) << c.Date;
    if (!c.Reads) {
      EXPECT_EQ(Ticks(t), Ticks(kUnreadableDate)) << c.Date;
    } else if (std::string(c.Date).rfind("1601", 0) == 0) {
      // The start of 1601 is tick zero and lies before the Unix epoch, which the unsigned
      // UnixSeconds cannot express, so this row is checked apart and its 0 goes unused.
      EXPECT_EQ(Ticks(t), 0u);
    } else {
      EXPECT_EQ(Ticks(t), kUnixEpochTicks + c.UnixSeconds * kTicksPerSecond + c.Fraction) << c.Date;
    }
  }
}

// Listing a file's URL gives one entry, the file itself, and so does a folder holding just one
// file of the folder's own name. The listing alone cannot tell these apart, which is what a true
// answer means.
TEST(ListingXml, OnlyOneFileNamedLikeTheUrlMayBeAFile) {
  struct TCase {
    const char* Path;
    std::vector<TXmlEntry> Entries;
    bool Ambiguous;
  };
  // The path's last part is decoded before it meets the name: %E8%B3%87%20%25x matches the second
  // row's name. In the last row the entry's name holds the escapes as literal text, so it differs
  // from the decoded part. A folder, a second entry or no entry settles the question as false.
  const TCase Cases[] = {
      {"svn://h/r/a.txt", {{"a.txt"}}, true},
      {"svn://h/r/%E8%B3%87%20%25x", {{"\xE8\xB3\x87 %x"}}, true},
      {"svn://h/r/a.txt", {{"b.txt"}}, false},
      {"svn://h/r/a", {{"a", true}}, false},
      {"svn://h/r/a.txt", {{"a.txt"}, {"b.txt"}}, false},
      {"svn://h/r/a.txt", {}, false},
      {"svn://h/r/%E8%B3%87", {{"%E8%B3%87"}}, false},
  };
  for (const TCase& c : Cases) {
    const TXmlListing Listing = OnlyListing(XmlListing(c.Path, c.Entries));
    EXPECT_EQ(MayNameAFile(Listing), c.Ambiguous) << c.Path;
  }
}

TEST(InfoXml, KindAndUrlOfTheFirstEntry) {
  TXmlInfo Info;
  ASSERT_TRUE(ParseInfoXml(qptest::XmlInfo("dir", "svn://h/r/%E8%B3%87"), Info));
  EXPECT_EQ(Info.Kind, "dir");
  EXPECT_EQ(Info.Url, "svn://h/r/%E8%B3%87");
  const std::string Two = "<info><entry kind=\"file\"><url>svn://h/a</url></entry>"
                          "<entry kind=\"dir\"><url>svn://h/b</url></entry></info>";
  // Info still holds the first document's answer, so this also shows that a successful parse
  // replaces both fields.
  ASSERT_TRUE(ParseInfoXml(Two, Info));
  EXPECT_EQ(Info.Kind, "file");
  EXPECT_EQ(Info.Url, "svn://h/a");
  for (const char* Bad : {"", "<info>", "<info></info>", "<lists><entry kind=\"dir\"/></lists>",
                          "<!DOCTYPE info><info><entry kind=\"dir\"/></info>"}) {
    // Values set beforehand show that a failed parse leaves the caller's Kind untouched.
    TXmlInfo Kept{"k", "u"};
    EXPECT_FALSE(ParseInfoXml(Bad, Kept)) << Bad;
    EXPECT_EQ(Kept.Kind, "k");
  }
}

}  // namespace
}  // namespace qp
