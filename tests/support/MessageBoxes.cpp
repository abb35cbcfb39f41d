#include "support/MessageBoxes.h"

#include "frame/Platform.h"

namespace qptest {

std::vector<TRecordedBox>& RecordedBoxes() {
  static std::vector<TRecordedBox> Boxes;
  return Boxes;
}

extern "C" int RecordMessageBox(void*, const char16_t* Text, const char16_t* Caption, std::uint32_t Style) {
  RecordedBoxes().push_back({Caption ? Caption : u"", Text ? Text : u"", Style});
  return 1;  // IDOK
}

}  // namespace qptest

#if QP_WINDOWS
#include "support/Windows/MessageBoxes.inc"
#endif
