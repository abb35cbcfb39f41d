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

inline TLineCounts CountLines(std::string_view Listing) {
  TLineCounts Counts;
  for (std::string_view Rest = Listing; !Rest.empty();) {
    const std::size_t Feed = Rest.find('\n');
    const std::string_view Line = Rest.substr(0, Feed);
    Rest.remove_prefix(Feed == std::string_view::npos ? Rest.size() : Feed + 1);
    ++Counts.Lines;
    qp::TListingColumns Columns;
    if (qp::ReadListingColumns(Line, Columns) && qp::IsListedDirectoryItself(Columns)) ++Counts.Itself;
  }
  return Counts;
}

}  // namespace qpfuzz
