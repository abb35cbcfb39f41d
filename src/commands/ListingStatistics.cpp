#include "commands/ListingStatistics.h"

#include <limits>

#include "browser/ListingLine.h"

namespace qp {

namespace {

// Sizes come from outside text: the total stops at the range's end rather
// than wrapping.
void AddSize(std::int64_t& Total, std::int64_t Size) {
  if (__builtin_add_overflow(Total, Size, &Total))
    Total = Size < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

bool NamesDirectory(std::string_view Name) {
  if (!Name.empty() && Name.back() == '\r') Name.remove_suffix(1);
  return !Name.empty() && Name.back() == '/';
}

// One line, the bytes before its line feed.
void CountLine(std::string_view Line, TListingStatistics& Figures) {
  TListingColumns Columns;
  std::int64_t Size = 0;
  if (ReadListingColumns(Line, Columns)) {
    if (IsListedDirectoryItself(Columns)) return;
    if (NamesDirectory(Columns.Name)) {
      ++Figures.Directories;
      return;
    }
    ++Figures.Files;
    if (ReadWholeNumber(Columns.Size, Size)) AddSize(Figures.TotalSize, Size);
    return;
  }
  // A line of neither layout: a number in the old size window is a file.
  if (ReadWholeNumber(FixedColumnsOf(Line).Size, Size)) {
    ++Figures.Files;
    AddSize(Figures.TotalSize, Size);
  } else {
    ++Figures.Directories;
  }
}

}  // namespace

TListingStatistics CountListing(std::string_view Listing) {
  TListingStatistics Figures;
  // Each line is viewed where it stands; nothing of the listing is copied.
  while (!Listing.empty()) {
    const std::size_t End = Listing.find('\n');
    if (End == std::string_view::npos) {
      CountLine(Listing, Figures);
      break;
    }
    CountLine(Listing.substr(0, End), Figures);
    Listing.remove_prefix(End + 1);
  }
  return Figures;
}

}  // namespace qp
