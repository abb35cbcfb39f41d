// The cache of listings taken a moment ago: their life, their bounds, and the
// two last shown that stay while others make room.
#include <gtest/gtest.h>

#include "browser/ListingCache.h"
#include "frame/VantelIntf.h"

namespace qp {
namespace {

using namespace std::chrono_literals;
using TClock = TListingCache::TClock;

TFileArray ListingOf(std::int32_t Entries, std::uint16_t Mark = 0) {
  TFileArray Items;
  Items.Resize(Entries);
  if (Entries > 0) Items[0].Revision = Mark;
  return Items;
}

std::uint16_t MarkOf(TListingCache& Cache, std::u16string_view Url, TClock::time_point Now) {
  TFileArray Items;
  if (!Cache.Find(Url, Now, Items)) return 0;
  return Items.Length() > 0 ? Items[0].Revision : 0xFFFF;
}

TEST(ListingCache, AListingLivesItsTimeAndIsSharedNotCopied) {
  TListingCache Cache(8, 1u << 20, 30s);
  const TClock::time_point T0{};
  const TFileArray Items = ListingOf(3, 7);
  Cache.Keep(u"svn://h/r/a/", Items, T0, false);  // one final "/" does not count
  TFileArray Found;
  ASSERT_TRUE(Cache.Find(u"svn://h/r/a", T0 + 29s, Found));
  EXPECT_EQ(Found.Data(), Items.Data()) << "the same records, not a copy";
  EXPECT_EQ(Cache.Bytes(), 3 * sizeof(TFileItem));
  EXPECT_FALSE(Cache.Holds(u"svn://h/r/A", T0)) << "URLs compare exactly";
  EXPECT_FALSE(Cache.Holds(u"svn://h/r/a", T0 + 30s)) << "gone with its time";
  EXPECT_EQ(Cache.Size(), 0u);
  EXPECT_EQ(Cache.Bytes(), 0u);

  // A newer listing replaces the older; Forget and Clear drop them.
  Cache.Keep(u"svn://h/r/a", ListingOf(1, 1), T0, false);
  Cache.Keep(u"svn://h/r/a", ListingOf(2, 2), T0 + 10s, false);
  EXPECT_EQ(MarkOf(Cache, u"svn://h/r/a", T0 + 35s), 2);
  EXPECT_EQ(Cache.Size(), 1u);
  Cache.Keep(u"svn://h/r/b", ListingOf(0), T0 + 10s, false);
  EXPECT_EQ(MarkOf(Cache, u"svn://h/r/b", T0 + 11s), 0xFFFF) << "an empty folder is a listing too";
  Cache.Forget(u"svn://h/r/a/");
  EXPECT_FALSE(Cache.Holds(u"svn://h/r/a", T0 + 11s));
  Cache.Clear();
  EXPECT_EQ(Cache.Size(), 0u);
}

TEST(ListingCache, BoundedInCountAndBytesTheOldestGoingFirstButNotTheLastTwoShown) {
  const std::size_t Entry = sizeof(TFileItem);
  TListingCache Cache(4, 10 * Entry, 30s);
  const TClock::time_point T0{};
  Cache.Keep(u"svn://h/shown-before", ListingOf(3, 1), T0, true);
  Cache.Keep(u"svn://h/shown", ListingOf(3, 2), T0 + 1s, true);
  Cache.Keep(u"svn://h/a", ListingOf(2, 3), T0 + 2s, false);
  Cache.Keep(u"svn://h/b", ListingOf(2, 4), T0 + 3s, false);
  EXPECT_EQ(Cache.Bytes(), 10 * Entry);
  // Full: the oldest listing not shown makes room, never the two shown.
  Cache.Keep(u"svn://h/c", ListingOf(1, 5), T0 + 4s, false);
  EXPECT_FALSE(Cache.Holds(u"svn://h/a", T0 + 5s));
  EXPECT_EQ(MarkOf(Cache, u"svn://h/shown-before", T0 + 5s), 1);
  EXPECT_EQ(MarkOf(Cache, u"svn://h/shown", T0 + 5s), 2);
  EXPECT_EQ(MarkOf(Cache, u"svn://h/b", T0 + 5s), 4);
  EXPECT_EQ(MarkOf(Cache, u"svn://h/c", T0 + 5s), 5);
  EXPECT_LE(Cache.Bytes(), 10 * Entry);
  EXPECT_LE(Cache.Size(), 4u);
  // One that cannot fit beside the shown ones is not kept, and a listing
  // larger than the whole bound never is.
  Cache.Keep(u"svn://h/d", ListingOf(5, 6), T0 + 6s, false);
  EXPECT_FALSE(Cache.Holds(u"svn://h/d", T0 + 6s));
  EXPECT_EQ(MarkOf(Cache, u"svn://h/b", T0 + 6s), 4) << "nothing made room in vain";
  Cache.Keep(u"svn://h/huge", ListingOf(11, 7), T0 + 6s, true);
  EXPECT_FALSE(Cache.Holds(u"svn://h/huge", T0 + 6s));
  // Listings shown later let the earlier ones go like any other.
  Cache.Keep(u"svn://h/third", ListingOf(4, 8), T0 + 7s, true);
  EXPECT_EQ(MarkOf(Cache, u"svn://h/third", T0 + 7s), 8);
  EXPECT_FALSE(Cache.Holds(u"svn://h/shown-before", T0 + 7s));
  EXPECT_LE(Cache.Bytes(), 10 * Entry);
}

}  // namespace
}  // namespace qp
