#include "browser/ListingParse.h"

#include <climits>
#include <cstring>

#include "browser/EscapedLine.h"
#include "browser/ListingDate.h"
#include "browser/ListingLine.h"
#include "frame/CodePage.h"

namespace qp {
namespace {

constexpr std::int32_t kFirstLength = 1024;

std::uint16_t RevisionOf(std::string_view Field) {
  std::int64_t v = 0;
  if (!ReadWholeNumber(Field, v) || v < INT32_MIN || v > INT32_MAX) v = 0;
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu);
}

std::int64_t SizeOf(std::string_view Field) {
  std::int64_t v = 0;
  ReadWholeNumber(Field, v);
  return v;
}

}  // namespace

void ReadEntryName(std::string_view Bytes, TFileItem& Item, bool Escaped) {
  Item.Attributes = 0;
  Item.Flags = 0;
  const int count = Bytes.size() > std::size_t(INT_MAX) ? INT_MAX : int(Bytes.size());
  // An escaped name goes straight to UTF-16, so that a character outside the
  // code page reaches the entry whole.
  int length = Escaped ? DecodeEscapedInto(Bytes.data(), count, Item.Name, kMaxNameUnits)
                       : AnsiToWideInto(Bytes.data(), count, Item.Name, kMaxNameUnits);
  while (length > 0 && Item.Name[length - 1] <= u' ') --length;
  if (length > 0 && Item.Name[length - 1] == u'/') {
    Item.Attributes = kAttributeDirectory;
    Item.Flags |= kFlagDirectory;
    --length;
  }
  Item.NameLength = length;
  // The host reads either name; both carry every unit, as they stand.
  std::memcpy(Item.AltName, Item.Name, sizeof Item.Name);
  Item.AltNameLength = length;
}

void ParseListing(std::string_view Text, TFileArray& Items) {
  // One element per line at most: sized once up front, since every resize of
  // elements this large costs a pass over the whole array. The doubling below
  // stays as the guard it would be without the count.
  std::size_t lines = 0;
  for (std::string_view rest = Text; !rest.empty(); ++lines) {
    const void* feed = std::memchr(rest.data(), '\n', rest.size());
    rest.remove_prefix(feed ? std::size_t(static_cast<const char*>(feed) - rest.data()) + 1 : rest.size());
  }
  const std::size_t first = lines > std::size_t(kFirstLength) ? lines : std::size_t(kFirstLength);
  Items.Resize(first > std::size_t(INT32_MAX) ? INT32_MAX : std::int32_t(first));
  std::int32_t index = 0;
  // Lines of one commit share their date text; read each text once.
  std::string_view lastDate;
  TFileTime lastTime = kUnreadableDate;
  bool haveLast = false;

  while (!Text.empty()) {
    const std::size_t feed = Text.find('\n');
    const bool ended = feed != std::string_view::npos;
    const std::string_view line = ended ? Text.substr(0, feed) : Text;
    Text.remove_prefix(ended ? feed + 1 : Text.size());

    TListingColumns cols;
    const bool known = ReadListingColumns(line, cols);
    if (known && IsListedDirectoryItself(cols)) continue;
    if (!known) cols = FixedColumnsOf(line);
    // A last line without its line feed may be cut short: no name from it.
    if (!ended) cols.Name = {};
    const bool escaped = known && IsEscapedLine(line);

    if (index == Items.Length()) Items.Resize(index > INT32_MAX / 2 ? INT32_MAX : index * 2);
    TFileItem& item = Items[index];
    item.Revision = RevisionOf(cols.Revision);
    ReadEntryName(cols.Name, item, escaped);
    item.Size = SizeOf(cols.Size);
    item.State = 1;
    if (!haveLast || cols.Date != lastDate) {
      if (escaped)
        ReadListingDate(DecodeEscapedToAnsi(cols.Date), lastTime);
      else
        ReadListingDate(cols.Date, lastTime);
      lastDate = cols.Date;
      haveLast = true;
    }
    item.LastWriteTime = lastTime;
    ++index;
  }
  Items.Resize(index);
}

}  // namespace qp
