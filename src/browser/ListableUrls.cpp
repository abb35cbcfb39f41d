#include "browser/ListableUrls.h"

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
  const std::u16string_view key = KeyOf(Url);
  if (auto found = FIndex.find(key); found != FIndex.end()) {
    // Listed again: it moves to the young end with the new time.
    found->second->At = Now;
    FOrder.splice(FOrder.end(), FOrder, found->second);
    return;
  }
  while (FIndex.size() >= FCapacity) Drop(FIndex.find(FOrder.front().Url));
  FOrder.push_back({std::u16string(key), Now});
  try {
    FIndex.emplace(FOrder.back().Url, std::prev(FOrder.end()));
  } catch (...) {
    FOrder.pop_back();  // no entry without its index
    throw;
  }
}

void TListableUrls::Forget(std::u16string_view Url) {
  if (auto found = FIndex.find(KeyOf(Url)); found != FIndex.end()) Drop(found);
}

bool TListableUrls::Knows(std::u16string_view Url, TClock::time_point Now) {
  auto found = FIndex.find(KeyOf(Url));
  if (found == FIndex.end()) return false;
  if (Now - found->second->At < FLifetime) return true;
  Drop(found);
  return false;
}

void TListableUrls::Clear() {
  FIndex.clear();
  FOrder.clear();
}

TListableUrls& KnownListableUrls() {
  // Constructed on first use; it allocates nothing until a URL is remembered,
  // and ForgetListableUrls gives back all it holds before the module goes.
  static TListableUrls urls(kCapacity, kLifetime);
  return urls;
}

TListableUrls& KnownUnlistableUrls() {
  static TListableUrls urls(kUnlistableCapacity, kUnlistableLifetime);
  return urls;
}

void ForgetListableUrls() {
  KnownListableUrls().Clear();
  KnownUnlistableUrls().Clear();
}

}  // namespace qp
