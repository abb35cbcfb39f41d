// ListingLines.h - what the listing targets check their answers against: how
// many lines a listing has, and how many of them stand for the listed
// directory itself (the "./" entry), read line by line on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "browser/ListingLine.h"

namespace qpfuzz {

struct TLineCounts {
  std::int64_t Lines = 0;
  std::int64_t Itself = 0;
};

// The line for the listed directory itself, told by the line's own bytes
// rather than by the parser's classifier: without its CR, the line ends in
// " ./" right where the date column ends. The column reader says only where
// that is; a name that itself ends in " ." ("x ./") is an entry.
inline bool StandsForItself(std::string_view Line) {
  std::string_view Text = Line;
  if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
  constexpr std::string_view kTail = " ./";
  if (Text.size() < kTail.size() || Text.substr(Text.size() - kTail.size()) != kTail) return false;
  qp::TListingColumns Columns;
  if (!qp::ReadListingColumns(Line, Columns)) return false;
  return Columns.Date.data() + Columns.Date.size() == Text.data() + Text.size() - kTail.size();
}

inline TLineCounts CountLines(std::string_view Listing) {
  TLineCounts Counts;
  for (std::string_view Rest = Listing; !Rest.empty();) {
    const std::size_t Feed = Rest.find('\n');
    const std::string_view Line = Rest.substr(0, Feed);
    Rest.remove_prefix(Feed == std::string_view::npos ? Rest.size() : Feed + 1);
    ++Counts.Lines;
    if (StandsForItself(Line)) ++Counts.Itself;
  }
  return Counts;
}

}  // namespace qpfuzz
