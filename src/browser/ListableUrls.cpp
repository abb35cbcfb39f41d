#include "browser/ListableUrls.h"

#include <new>

#include "browser/ListingCache.h"

namespace qp {
namespace {

constexpr std::size_t kCapacity = 4096;
constexpr std::chrono::minutes kLifetime{10};
constexpr std::size_t kUnlistableCapacity = 256;
constexpr std::chrono::minutes kUnlistableLifetime{1};

std::u16string_view KeyOf(std::u16string_view Url) {
  if (Url.size() > 1 && Url.back() == u'/') Url.remove_suffix(1);
  return Url;
}

}  // namespace

void TListableUrls::Drop(std::map<std::u16string, std::list<TEntry>::iterator, std::less<>>::iterator At) {
  FOrder.erase(At->second);
  FIndex.erase(At);
}

void TListableUrls::Remember(std::u16string_view Url, TClock::time_point Now) {
  if (FCapacity == 0) return;
  const std::u16string_view Key = KeyOf(Url);
  if (auto Found = FIndex.find(Key); Found != FIndex.end()) {
    // Listed again: it moves to the young end with the new time.
    Found->second->At = Now;
    FOrder.splice(FOrder.end(), FOrder, Found->second);
    return;
  }
  while (FIndex.size() >= FCapacity) Drop(FIndex.find(FOrder.front().Url));
  FOrder.push_back({std::u16string(Key), Now});
  try {
    FIndex.emplace(FOrder.back().Url, std::prev(FOrder.end()));
  } catch (...) {
    FOrder.pop_back();  // no entry without its index
    throw;
  }
}

void TListableUrls::Forget(std::u16string_view Url) {
  if (auto Found = FIndex.find(KeyOf(Url)); Found != FIndex.end()) Drop(Found);
}

bool TListableUrls::Knows(std::u16string_view Url, TClock::time_point Now) {
  auto Found = FIndex.find(KeyOf(Url));
  if (Found == FIndex.end()) return false;
  if (Now - Found->second->At < FLifetime) return true;
  Drop(Found);
  return false;
}

void TListableUrls::Clear() {
  FIndex.clear();
  FOrder.clear();
}

namespace {

// A memory constructed on first use, in the module's own storage, and never
// destroyed: at the end of the process the host's heap may be gone, so no
// destructor may free into it then. It allocates nothing until a URL is
// remembered, and ForgetListableUrls gives back all it holds before the
// module unloads.
struct TLastingUrls {
  TLastingUrls(std::size_t Capacity, TListableUrls::TClock::duration Lifetime)
      : Urls(new (Storage) TListableUrls(Capacity, Lifetime)) {}
  alignas(TListableUrls) unsigned char Storage[sizeof(TListableUrls)];
  TListableUrls* const Urls;
};

}  // namespace

TListableUrls& KnownListableUrls() {
  static TLastingUrls Urls(kCapacity, kLifetime);
  return *Urls.Urls;
}

TListableUrls& KnownUnlistableUrls() {
  static TLastingUrls Urls(kUnlistableCapacity, kUnlistableLifetime);
  return *Urls.Urls;
}

TListableUrls& KnownTooLargeUrls() {
  static TLastingUrls Urls(kUnlistableCapacity, kKeptListingLifetime);
  return *Urls.Urls;
}

void ForgetListableUrls() {
  KnownListableUrls().Clear();
  KnownUnlistableUrls().Clear();
  KnownTooLargeUrls().Clear();
}

}  // namespace qp
