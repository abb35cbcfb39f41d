#include "frame/VantelShareMem.h"

#include <cstring>

#include "frame/Desktop.h"
#include "frame/HostServices.h"

namespace qp {

const char* const kHostHeapEntryNames[6] = {
    "@Borlndmm@SysGetMem$qqri",
    "@Borlndmm@SysFreeMem$qqrpv",
    "@Borlndmm@SysReallocMem$qqrpvi",
    "@Borlndmm@SysAllocMem$qqri",
    "@Borlndmm@SysRegisterExpectedMemoryLeak$qqrpi",
    "@Borlndmm@SysUnregisterExpectedMemoryLeak$qqrpi",
};

bool BindHostHeap() {
  if (!IsBuiltInMemoryManager()) {
    // The user sees the failure; nothing of the module starts after it.
    desktop::ShowMessageBox(nullptr, u"Assertion failure (VantelShareMem, line 55)", u"Quillpost",
                        desktop::kIconError);
    return false;
  }
  // The entries are not tested: a host without them is outside the contract.
  TMemoryManager Host;
  void* Entries[6];
  for (int i = 0; i < 6; ++i) Entries[i] = FindHostEntry(kHostHeapEntryNames[i]);
  std::memcpy(&Host.GetMem, &Entries[0], sizeof(void*));
  std::memcpy(&Host.FreeMem, &Entries[1], sizeof(void*));
  std::memcpy(&Host.ReallocMem, &Entries[2], sizeof(void*));
  std::memcpy(&Host.AllocMem, &Entries[3], sizeof(void*));
  std::memcpy(&Host.RegisterExpectedMemoryLeak, &Entries[4], sizeof(void*));
  std::memcpy(&Host.UnregisterExpectedMemoryLeak, &Entries[5], sizeof(void*));
  SetMemoryManager(Host);
  return true;
}

}  // namespace qp
