// ListingCache.h - listings of repository folders kept for a short time, so
// that a step into a folder listed a moment ago (ahead of the step, or just
// left) shows that listing without running svn again.
//
// A listing is the array of host records a repository object shows; the
// cache holds a second reference to it, never a copy (a holder that changes
// its array resizes it first, which gives it an array of its own). Memory is
// bounded twice: a count of listings and their bytes, the oldest going first.
// The listings last handed to the host (the folder shown and the one just
// left) are kept before all others.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/FileArray.h"

namespace qp {

class TListingCache {
 public:
  using TClock = std::chrono::steady_clock;

  // At most MaxListings listings of at most MaxBytes of records in all, each
  // for Lifetime. One final "/" of a URL does not count.
  TListingCache(std::size_t MaxListings, std::size_t MaxBytes, TClock::duration Lifetime);

  // Keeps Items as Url's listing, taken at At, in place of an older one.
  // Shown marks a listing handed to the host: the last two such stay while
  // others make room. A listing larger than the whole bound is not kept (an
  // older one of Url goes all the same). Answers whether it is kept.
  bool Keep(std::u16string_view Url, const TFileArray& Items, TClock::time_point At, bool Shown);
  // The most entries a listing may have and still be kept.
  std::int32_t MostEntries() const;
  // Url's listing has been handed to the host again: it is one of the two
  // last shown, with the time it was taken at.
  void Show(std::u16string_view Url);
  // Url's listing if it was taken less than the lifetime before Now; an older
  // one is dropped here.
  bool Find(std::u16string_view Url, TClock::time_point Now, TFileArray& Items);
  bool Holds(std::u16string_view Url, TClock::time_point Now);
  void Forget(std::u16string_view Url);
  // Drops everything and gives back the memory it held.
  void Clear();

  std::size_t Size() const { return FEntries.size(); }
  std::size_t Bytes() const { return FBytes; }

 private:
  struct TEntry {
    std::u16string Url;
    TFileArray Items;
    TClock::time_point At;
    std::size_t Bytes;
  };
  std::vector<TEntry>::iterator Locate(std::u16string_view Url);
  bool IsShown(const TEntry& Entry) const;
  void NoteShown(std::u16string_view Key);
  void Drop(std::vector<TEntry>::iterator At);
  // Drops the oldest listings that are not shown until Bytes more fit.
  bool MakeRoom(std::size_t Bytes);

  std::size_t FMaxListings, FMaxBytes;
  TClock::duration FLifetime;
  std::vector<TEntry> FEntries;  // oldest first
  std::size_t FBytes = 0;
  std::u16string FShown[2];      // the last two listings handed to the host, newest first
};

// How long a listing stays good for a step: about the time a user takes to
// look into a folder and come back, short enough that a change on the server
// shows soon (refresh shows it at once).
constexpr std::chrono::seconds kKeptListingLifetime{30};

// The module's one cache (kKeptListingLifetime; at most 64 listings and
// 8 MiB of records besides the two last shown). Used on the host's thread only.
TListingCache& KeptListings();
// Empties it; the module calls this at unload, tests before each case.
void ForgetKeptListings();

// The clock the module reads the listings' ages from. Tests put one of their
// own in place to let the lifetime pass; a null clock restores the system's.
using TListingClock = TListingCache::TClock::time_point (*)();
TListingClock SetListingClock(TListingClock Clock);
TListingCache::TClock::time_point ListingNow();

}  // namespace qp
