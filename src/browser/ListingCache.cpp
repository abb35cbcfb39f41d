#include "browser/ListingCache.h"

#include <new>

#include "frame/VantelIntf.h"

namespace qp {
namespace {

constexpr std::size_t kMaxListings = 64;
constexpr std::size_t kMaxBytes = 8u << 20;

std::u16string_view KeyOf(std::u16string_view Url) {
  if (Url.size() > 1 && Url.back() == u'/') Url.remove_suffix(1);
  return Url;
}

std::size_t BytesOf(const TFileArray& Items) { return std::size_t(Items.Length()) * sizeof(TFileItem); }

TListingCache::TClock::time_point SystemNow() { return TListingCache::TClock::now(); }

TListingClock gClock = SystemNow;

}  // namespace

TListingCache::TListingCache(std::size_t MaxListings, std::size_t MaxBytes, TClock::duration Lifetime)
    : FMaxListings(MaxListings), FMaxBytes(MaxBytes), FLifetime(Lifetime) {}

std::vector<TListingCache::TEntry>::iterator TListingCache::Locate(std::u16string_view Url) {
  const std::u16string_view Key = KeyOf(Url);
  for (auto It = FEntries.begin(); It != FEntries.end(); ++It)
    if (It->Url == Key) return It;
  return FEntries.end();
}

bool TListingCache::IsShown(const TEntry& Entry) const { return Entry.Url == FShown[0] || Entry.Url == FShown[1]; }

void TListingCache::Drop(std::vector<TEntry>::iterator At) {
  FBytes -= At->Bytes;
  FEntries.erase(At);
}

bool TListingCache::MakeRoom(std::size_t Bytes) {
  const auto Fits = [&] { return FEntries.size() < FMaxListings && FBytes + Bytes <= FMaxBytes; };
  // Nothing goes for a listing that would not fit even then.
  std::size_t ShownCount = 0, ShownBytes = 0;
  for (const TEntry& Entry : FEntries) {
    if (!IsShown(Entry)) continue;
    ++ShownCount;
    ShownBytes += Entry.Bytes;
  }
  if (ShownCount >= FMaxListings || ShownBytes + Bytes > FMaxBytes) return false;
  for (std::size_t I = 0; I < FEntries.size() && !Fits();) {
    if (IsShown(FEntries[I]))
      ++I;
    else
      Drop(FEntries.begin() + std::ptrdiff_t(I));
  }
  return Fits();
}

std::int32_t TListingCache::MostEntries() const {
  const std::size_t Entries = FMaxListings == 0 ? 0 : FMaxBytes / sizeof(TFileItem);
  return Entries > std::size_t(INT32_MAX) ? INT32_MAX : std::int32_t(Entries);
}

bool TListingCache::Keep(std::u16string_view Url, const TFileArray& Items, TClock::time_point At, bool Shown) {
  const std::u16string_view Key = KeyOf(Url);
  if (auto Old = Locate(Key); Old != FEntries.end()) Drop(Old);
  if (Shown) NoteShown(Key);
  const std::size_t Bytes = BytesOf(Items);
  if (FMaxListings == 0 || Bytes > FMaxBytes) return false;
  // What is past its time goes first; then the oldest that are not shown. A
  // listing shown is kept even where only shown ones are left, so at most two
  // of them stand beyond the bound.
  for (std::size_t I = 0; I < FEntries.size();) {
    if (At - FEntries[I].At >= FLifetime)
      Drop(FEntries.begin() + std::ptrdiff_t(I));
    else
      ++I;
  }
  if (!MakeRoom(Bytes) && !Shown) return false;
  FEntries.push_back({std::u16string(Key), Items, At, Bytes});
  FBytes += Bytes;
  return true;
}

void TListingCache::NoteShown(std::u16string_view Key) {
  if (FShown[0] == Key) return;
  FShown[1] = std::move(FShown[0]);
  FShown[0] = std::u16string(Key);
}

void TListingCache::Show(std::u16string_view Url) { NoteShown(KeyOf(Url)); }

bool TListingCache::Find(std::u16string_view Url, TClock::time_point Now, TFileArray& Items) {
  const auto Found = Locate(Url);
  if (Found == FEntries.end()) return false;
  if (Now - Found->At >= FLifetime || Now < Found->At) {
    Drop(Found);
    return false;
  }
  Items = Found->Items;
  return true;
}

bool TListingCache::Holds(std::u16string_view Url, TClock::time_point Now) {
  TFileArray Ignored;
  return Find(Url, Now, Ignored);
}

void TListingCache::Forget(std::u16string_view Url) {
  if (auto Found = Locate(Url); Found != FEntries.end()) Drop(Found);
}

void TListingCache::Clear() {
  std::vector<TEntry>().swap(FEntries);
  FBytes = 0;
  std::u16string().swap(FShown[0]);
  std::u16string().swap(FShown[1]);
}

TListingCache& KeptListings() {
  // Constructed on first use in the module's own storage and never
  // destroyed: at the end of the process the host's heap may be gone, so no
  // destructor may free into it then. It allocates nothing until a listing is
  // kept, and ForgetKeptListings gives back all it holds before the module
  // unloads.
  alignas(TListingCache) static unsigned char Storage[sizeof(TListingCache)];
  static TListingCache* const Listings = new (Storage) TListingCache(kMaxListings, kMaxBytes, kKeptListingLifetime);
  return *Listings;
}

void ForgetKeptListings() { KeptListings().Clear(); }

TListingClock SetListingClock(TListingClock Clock) {
  const TListingClock Previous = gClock;
  gClock = Clock ? Clock : SystemNow;
  return Previous;
}

TListingCache::TClock::time_point ListingNow() { return gClock(); }

}  // namespace qp
