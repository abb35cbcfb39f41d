#include "commands/ListingStatistics.h"

#include <limits>

#include "browser/ListingXml.h"

namespace qp {

namespace {

// Sizes come from outside text: the total stops at the range's end rather
// than wrapping.
void AddSize(std::int64_t& Total, std::int64_t Size) {
  if (__builtin_add_overflow(Total, Size, &Total)) Total = std::numeric_limits<std::int64_t>::max();
}

class TCountingSink final : public TListingEntrySink {
 public:
  void BeginList(std::string_view) override {}
  void Entry(const TListingEntry& Entry) override {
    if (Entry.Directory) {
      ++Figures.Directories;
      return;
    }
    ++Figures.Files;
    AddSize(Figures.TotalSize, Entry.Size);
  }
  void EndList() override {}

  TListingStatistics Figures;
};

}  // namespace

bool CountListing(std::string_view Listing, TListingStatistics& Figures) {
  TCountingSink Sink;
  if (!ReadListingEntries(Listing, Sink)) return false;
  Figures = Sink.Figures;
  return true;
}

}  // namespace qp
