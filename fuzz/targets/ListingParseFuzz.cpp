// The listing parse into host file entries: one entry per line but the listed
// directory itself, every name within its record, a file's without trailing blanks,
// a directory mark only with a directory attribute.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "ListingLines.h"
#include "browser/ListingParse.h"
#include "frame/FileArray.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  const qpfuzz::TLineCounts Counts = qpfuzz::CountLines(Text);

  qp::TFileArray Items;
  qp::ParseListing(Text, Items);
  QP_FUZZ_CHECK(Items.Length() == Counts.Lines - Counts.Itself);
  for (std::int32_t I = 0; I < Items.Length(); ++I) {
    const qp::TFileItem& Item = Items[I];
    QP_FUZZ_CHECK(Item.NameLength >= 0 && Item.NameLength < qp::kNameUnits);
    QP_FUZZ_CHECK(Item.AltNameLength == Item.NameLength);
    // Trailing blanks go before the directory mark does, so only a file's name ends in a non-blank.
    if (Item.NameLength > 0 && !(Item.Flags & qp::kFlagDirectory)) QP_FUZZ_CHECK(Item.Name[Item.NameLength - 1] > u' ');
    QP_FUZZ_CHECK(((Item.Flags & qp::kFlagDirectory) != 0) == ((Item.Attributes & qp::kAttributeDirectory) != 0));
    QP_FUZZ_CHECK(Item.State == 1);
  }
  // A second parse into the same, now shared, array leaves the first one's entries alone.
  qp::TFileArray Copy = Items;
  qp::ParseListing(Text, Copy);
  QP_FUZZ_CHECK(Copy.Length() == Items.Length());
  return 0;
}
