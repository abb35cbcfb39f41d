// ListableUrls.h - the repository URLs that a recent run listed with clean
// success, so that a step into a folder, or up to a folder whose parent was
// listed, need not probe its parent again; and, for a shorter time, those
// that the server refused to list.
//
// Only the fact "this URL listed" is kept, never a listing: every repository
// object still lists its own folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>

namespace qp {

// A bounded memory of URLs, each for a bounded time. One final "/" does not
// count: "svn://h/r/trunk/" and "svn://h/r/trunk" are one URL.
class TListableUrls {
 public:
  using TClock = std::chrono::steady_clock;

  TListableUrls(std::size_t Capacity, TClock::duration Lifetime) : FCapacity(Capacity), FLifetime(Lifetime) {}

  // Url listed at Now; when the memory is full the URL remembered longest ago
  // makes room.
  void Remember(std::u16string_view Url, TClock::time_point Now);
  // Url no longer lists (its listing failed).
  void Forget(std::u16string_view Url);
  // True when Url listed less than the lifetime before Now; an older entry
  // is dropped here.
  bool Knows(std::u16string_view Url, TClock::time_point Now);
  // Drops everything and gives back the memory it held.
  void Clear();
  std::size_t Size() const { return FIndex.size(); }

 private:
  struct TEntry {
    std::u16string Url;
    TClock::time_point At;
  };
  void Drop(std::map<std::u16string, std::list<TEntry>::iterator, std::less<>>::iterator At);

  std::size_t FCapacity;
  TClock::duration FLifetime;
  std::list<TEntry> FOrder;  // oldest first
  std::map<std::u16string, std::list<TEntry>::iterator, std::less<>> FIndex;
};

// The module's one memory: a few thousand URLs, ten minutes each. Used on the
// host's thread only.
TListableUrls& KnownListableUrls();
// The URLs that the server firmly refused to list a moment ago (no such
// directory, none for this user: the folder above a repository root), so that
// a step at the root of a repository need not probe above it again. A minute
// each: a refusal is not remembered for as long as a listing.
TListableUrls& KnownUnlistableUrls();
// The folders whose listing is too large to keep (ListingCache.h), for the
// lifetime of a kept listing: they are not listed ahead of a step.
TListableUrls& KnownTooLargeUrls();
// Empties all three; the module calls this at unload, tests before each case.
void ForgetListableUrls();

}  // namespace qp
