// ListingStatistics.h - the figures of a recursive listing in the client's
// XML form ("svn list --xml -R"): how many files and directories the tree
// holds and the total size of its files.
#pragma once

#include <cstdint>
#include <string_view>

namespace qp {

struct TListingStatistics {
  std::int64_t Files = 0;
  std::int64_t Directories = 0;
  std::int64_t TotalSize = 0;  // bytes; stops at the largest value rather than wrapping
};

// Counts every entry of every list in Listing by its kind, adding each
// file's size; a document without entries gives three zeros. False for a
// document that does not read whole (see ReadListingEntries): no figures
// then, rather than those of a part of the tree.
bool CountListing(std::string_view Listing, TListingStatistics& Figures);

}  // namespace qp
