/*
 * Stands in for the host process: publishes a table that pairs entry names with function addresses
 * and ends with a null pair. Its heap entries pass through to the C heap and keep one shared count
 * of live blocks, so a test compares the count before and after. The message-box entry records the
 * box instead of showing it.
 */
#include "FakeHostTable.h"

#include <cstdlib>
#include <cstring>

#include "frame/HostExports.h"
#include "frame/VantelShareMem.h"

namespace frametest {

std::vector<TShownBox> ShownBoxes;
std::int64_t LiveHeapBlocks = 0;
std::int32_t InterfaceVersion = 250;

namespace {

void* QP_HEAPCALL HeapGet(std::intptr_t Size) {
  ++LiveHeapBlocks;
  // A size of zero or less still asks for one byte, so the block just counted has an address of
  // its own.
  return std::malloc(std::size_t(Size > 0 ? Size : 1));
}
std::int32_t QP_HEAPCALL HeapFree(void* P) {
  if (P) --LiveHeapBlocks;
  std::free(P);
  return 0;
}
void* QP_HEAPCALL HeapRealloc(void* P, std::intptr_t Size) {
  // Only a null P makes a new block; resizing or moving an old one leaves the count alone.
  if (!P) ++LiveHeapBlocks;
  return std::realloc(P, std::size_t(Size > 0 ? Size : 1));
}
void* QP_HEAPCALL HeapAlloc(std::intptr_t Size) {
  ++LiveHeapBlocks;
  return std::calloc(1, std::size_t(Size > 0 ? Size : 1));
}
bool QP_HEAPCALL HeapMark(void*) { return true; }

int ShowBox(void* Owner, const char16_t* Text, const char16_t* Caption, std::uint32_t Style) {
  ShownBoxes.push_back({Owner, Text, Caption, Style});
  // Answers at once with 1, the OK button, so no test waits for a user.
  return 1;
}

std::int32_t QP_STDCALL GetVersion() { return InterfaceVersion; }

}  // namespace
}  // namespace frametest

// extern: a const array would otherwise have internal linkage and stay hidden.
extern "C" const qp::THostExport QP_HOST_EXPORT_TABLE[] = {
    {"Vantel@GetInterfaceVersion", qp::ExportAddress(&frametest::GetVersion)},
    {"@Borlndmm@SysGetMem$qqri", qp::ExportAddress(&frametest::HeapGet)},
    {"@Borlndmm@SysFreeMem$qqrpv", qp::ExportAddress(&frametest::HeapFree)},
    {"@Borlndmm@SysReallocMem$qqrpvi", qp::ExportAddress(&frametest::HeapRealloc)},
    {"@Borlndmm@SysAllocMem$qqri", qp::ExportAddress(&frametest::HeapAlloc)},
    {"@Borlndmm@SysRegisterExpectedMemoryLeak$qqrpi", qp::ExportAddress(&frametest::HeapMark)},
    {"@Borlndmm@SysUnregisterExpectedMemoryLeak$qqrpi", qp::ExportAddress(&frametest::HeapMark)},
    {QP_DESKTOP_MESSAGEBOXW, qp::ExportAddress(&frametest::ShowBox)},
    {nullptr, nullptr},
};
