#include "commands/ListingStatistics.h"

#include <limits>

namespace qp {

namespace {

// Optional leading blanks, an optional sign, decimal digits and nothing else,
// within the 64-bit range.
bool ReadWhole(std::string_view Text, std::int64_t& Value) {
  std::size_t I = 0;
  while (I < Text.size() && Text[I] == ' ') ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) Negative = Text[I++] == '-';
  if (I == Text.size()) return false;
  std::uint64_t Magnitude = 0;
  const std::uint64_t Limit = Negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                       : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  for (; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C < '0' || C > '9') return false;
    const unsigned Digit = unsigned(C - '0');
    if (Magnitude > (Limit - Digit) / 10) return false;
    Magnitude = Magnitude * 10 + Digit;
  }
  Value = Negative ? std::int64_t(0 - Magnitude) : std::int64_t(Magnitude);
  return true;
}

void AddSize(std::int64_t& Total, std::int64_t Size) {
  if (__builtin_add_overflow(Total, Size, &Total))
    Total = Size < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

TListingStatistics CountListing(std::string_view Listing) {
  TListingStatistics Figures;
  std::size_t Start = 0;
  while (Start < Listing.size()) {
    std::size_t End = Listing.find('\n', Start);
    const std::size_t Next = End == std::string_view::npos ? Listing.size() : End + 1;
    if (End == std::string_view::npos) End = Listing.size();
    std::string_view Line = Listing.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    std::int64_t Size = 0;
    if (Line.size() > 17 && ReadWhole(Line.substr(17, 10), Size)) {
      ++Figures.Files;
      AddSize(Figures.TotalSize, Size);
    } else {
      ++Figures.Directories;
    }
    Start = Next;
  }
  return Figures;
}

}  // namespace qp
