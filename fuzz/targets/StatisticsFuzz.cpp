// The figures of a recursive listing: every line counts once, as a file or a
// directory, except the line for the listed directory itself; without files
// there is no size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "ListingLines.h"
#include "commands/ListingStatistics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Listing(reinterpret_cast<const char*>(Data), Size);
  const qp::TListingStatistics Figures = qp::CountListing(Listing);

  const qpfuzz::TLineCounts Counts = qpfuzz::CountLines(Listing);
  QP_FUZZ_CHECK(Figures.Files >= 0 && Figures.Directories >= 0);
  QP_FUZZ_CHECK(Figures.Files + Figures.Directories + Counts.Itself == Counts.Lines);
  if (Figures.Files == 0) QP_FUZZ_CHECK(Figures.TotalSize == 0);
  return 0;
}
