// The XML listing into host file entries: any bytes give an answer; a
// refused document adds nothing; every record's name lies within it, its
// directory mark goes with its attribute, and the figures of the statistics
// count the same entries.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "browser/ListingXml.h"
#include "commands/ListingStatistics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Xml(reinterpret_cast<const char*>(Data), Size);
  std::vector<qp::TXmlListing> Lists(1);
  const bool Read = qp::ParseListingXml(Xml, Lists);
  if (!Read) QP_FUZZ_CHECK(Lists.size() == 1);
  std::int64_t Entries = 0;
  for (std::size_t L = 1; L < Lists.size(); ++L) {
    const qp::TFileArray& Items = Lists[L].Items;
    Entries += Items.Length();
    for (std::int32_t I = 0; I < Items.Length(); ++I) {
      const qp::TFileItem& Item = Items[I];
      QP_FUZZ_CHECK(Item.NameLength >= 0 && Item.NameLength <= qp::kMaxNameUnits);
      QP_FUZZ_CHECK(Item.AltNameLength == Item.NameLength);
      QP_FUZZ_CHECK(std::memcmp(Item.AltName, Item.Name, sizeof Item.Name) == 0);
      QP_FUZZ_CHECK(((Item.Flags & qp::kFlagDirectory) != 0) == ((Item.Attributes & qp::kAttributeDirectory) != 0));
      if (Item.Flags & qp::kFlagDirectory) QP_FUZZ_CHECK(Item.Size == 0);
      QP_FUZZ_CHECK(Item.State == 1);
    }
  }
  // The statistics read the same document through the same reader.
  qp::TListingStatistics Figures;
  QP_FUZZ_CHECK(qp::CountListing(Xml, Figures) == Read);
  if (Read) {
    QP_FUZZ_CHECK(Figures.Files + Figures.Directories == Entries);
    QP_FUZZ_CHECK(Figures.TotalSize >= 0);
    if (Figures.Files == 0) QP_FUZZ_CHECK(Figures.TotalSize == 0);
  }
  // Read as it streams, in pieces of a size the input picks, it gives the
  // same answer and the same records.
  {
    const std::size_t Piece = Size == 0 ? 1 : 1 + Data[0] % 61;
    qp::TListingStream Stream(INT32_MAX);
    for (std::size_t At = 0; At < Size; At += Piece) Stream.Feed(Xml.substr(At, Piece));
    std::vector<qp::TXmlListing> Streamed;
    QP_FUZZ_CHECK(Stream.End(Streamed) == Read);
    if (Read) {
      QP_FUZZ_CHECK(Streamed.size() + 1 == Lists.size());
      for (std::size_t L = 0; L < Streamed.size(); ++L) {
        const qp::TFileArray& A = Streamed[L].Items;
        const qp::TFileArray& B = Lists[L + 1].Items;
        QP_FUZZ_CHECK(Streamed[L].Path == Lists[L + 1].Path && A.Length() == B.Length());
        QP_FUZZ_CHECK(A.Length() == 0 || std::memcmp(A.Data(), B.Data(), sizeof(qp::TFileItem) * std::size_t(A.Length())) == 0);
      }
    }
  }
  // A document cut short never reads whole.
  if (Read && Size > 0) {
    std::size_t End = Xml.rfind('>');
    std::vector<qp::TXmlListing> Cut;
    QP_FUZZ_CHECK(!qp::ParseListingXml(Xml.substr(0, End), Cut));
  }
  return 0;
}
