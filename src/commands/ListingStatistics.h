// ListingStatistics.h - the figures of a recursive verbose listing
// ("svn list -v -R"): how many files and directories the tree holds and the
// total size of its files.
#pragma once

#include <cstdint>
#include <string_view>

namespace qp {

struct TListingStatistics {
  std::int64_t Files = 0;
  std::int64_t Directories = 0;
  std::int64_t TotalSize = 0;  // bytes; stops at the largest value rather than wrapping
};

// One pass over the listing, line by line, each line read where it stands.
// A line whose layout the listing parser recognises counts as a directory
// when its name ends in "/" and as a file otherwise (adding its size); the
// line for the listed directory itself ("./") is no entry of the tree. Any
// other line falls back to the size window at characters 18 to 27 of that
// line alone: a number there counts a file of that size, anything else a
// directory. Every line is counted once, a last line without a line feed
// included; an empty listing gives three zeros.
TListingStatistics CountListing(std::string_view Listing);

}  // namespace qp
