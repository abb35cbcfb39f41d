// A minimal host for the frame's tests: the export table that the module
// searches, with a counting heap and a message-box recorder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frametest {

struct TShownBox {
  void* Owner;
  std::u16string Text;
  std::u16string Caption;
  std::uint32_t Style;
};

extern std::vector<TShownBox> ShownBoxes;
extern std::int64_t LiveHeapBlocks;
extern std::int32_t InterfaceVersion;

}  // namespace frametest
