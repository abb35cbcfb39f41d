// The column reader of the verbose listing, over each line of the input: the
// columns it gives are ranges of the line in order, the name runs to the
// line's end, and a line it does not recognise still has its fixed columns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "browser/ListingLine.h"

namespace {

bool Within(std::string_view Part, std::string_view Line) {
  if (Part.empty()) return true;
  return Part.data() >= Line.data() && Part.data() + Part.size() <= Line.data() + Line.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string_view Rest(reinterpret_cast<const char*>(Data), Size);
  while (!Rest.empty()) {
    const std::size_t Feed = Rest.find('\n');
    const std::string_view Line = Rest.substr(0, Feed);
    Rest.remove_prefix(Feed == std::string_view::npos ? Rest.size() : Feed + 1);

    qp::TListingColumns Columns;
    if (qp::ReadListingColumns(Line, Columns)) {
      QP_FUZZ_CHECK(Within(Columns.Revision, Line) && Within(Columns.Size, Line));
      QP_FUZZ_CHECK(Within(Columns.Date, Line) && Within(Columns.Name, Line));
      QP_FUZZ_CHECK(Columns.Name.data() + Columns.Name.size() == Line.data() + Line.size());
      QP_FUZZ_CHECK(Columns.Revision.data() < Columns.Date.data() && Columns.Date.data() < Columns.Name.data());
      qp::IsListedDirectoryItself(Columns);
    } else {
      const qp::TListingColumns Fixed = qp::FixedColumnsOf(Line);
      QP_FUZZ_CHECK(Within(Fixed.Revision, Line) && Within(Fixed.Size, Line) && Within(Fixed.Date, Line));
      QP_FUZZ_CHECK(Fixed.Name.empty());
      QP_FUZZ_CHECK(Fixed.Revision.size() <= 7 && Fixed.Size.size() <= 10 && Fixed.Date.size() <= 12);
    }
    std::int64_t Value = 0;
    if (!qp::ReadWholeNumber(Line, Value)) QP_FUZZ_CHECK(Value == 0);
  }
  return 0;
}
