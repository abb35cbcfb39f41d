// VantelShareMem.h - the module's memory manager and its binding to the host's
// heap, so that memory allocated on one side of the boundary can be released
// on the other (ANSI strings travel both ways).
//
// Until the binding, the module uses its built-in manager (the C heap). The
// binding is the module's first own step at load: it looks up the host's six
// heap entry points by name and installs them together; from then on every
// allocation of the module, operator new included, goes to the host's heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/Platform.h"

namespace qp {

struct TMemoryManager {
  void*(QP_HEAPCALL* GetMem)(std::intptr_t Size);
  std::int32_t(QP_HEAPCALL* FreeMem)(void* P);
  void*(QP_HEAPCALL* ReallocMem)(void* P, std::intptr_t Size);
  void*(QP_HEAPCALL* AllocMem)(std::intptr_t Size);  // zero-filled
  bool(QP_HEAPCALL* RegisterExpectedMemoryLeak)(void* P);
  bool(QP_HEAPCALL* UnregisterExpectedMemoryLeak)(void* P);
};

// The host's names of its heap entry points, in the order of TMemoryManager.
extern const char* const kHostHeapEntryNames[6];

const TMemoryManager& BuiltInMemoryManager();
const TMemoryManager& MemoryManager();
void SetMemoryManager(const TMemoryManager& Manager);
bool IsBuiltInMemoryManager();

// Binds the module's heap to the host's. When the manager is no longer the
// built-in one (a second binding), it reports the assertion failure
// "Assertion failure (VantelShareMem, line 55)" and returns false; the caller
// then starts nothing else.
bool BindHostHeap();

// Allocation through the current manager. GetMem and ReallocMem raise
// std::bad_alloc when memory is exhausted; FreeMem accepts null.
void* GetMem(std::size_t Size);
void* AllocMem(std::size_t Size);
void* ReallocMem(void* P, std::size_t Size);
void FreeMem(void* P);

}  // namespace qp
