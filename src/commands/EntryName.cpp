#include "commands/EntryName.h"

#include <algorithm>

#if QP_WINDOWS
#include "commands/Windows/EntryName.inc"
#else
#include "commands/Unix/EntryName.inc"
#endif

namespace qp {

bool IsWorkingCopyMarker(const TFileItem& Item) {
  static constexpr WideChar kMarker[] = u".svn";
  // A terminated copy: the host's item need not hold a zero within Name.
  WideChar Name[kNameUnits + 1];
  const WideChar* End = std::find(Item.Name, Item.Name + kNameUnits, WideChar(0));
  std::copy(Item.Name, End, Name);
  Name[End - Item.Name] = 0;
  return SameEntryName(Name, kMarker);
}

}  // namespace qp
