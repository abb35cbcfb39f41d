// The module's memory manager: the built-in one (the C heap) until the heap
// binding installs the host's, and allocation through whichever is current.
#include "frame/VantelShareMem.h"

#include <cstdlib>
#include <cstring>
#include <new>


namespace qp {

namespace {

// A request for zero bytes becomes one byte, because malloc(0) may return null and GetMem would
// report that as exhausted memory.
void* QP_HEAPCALL BuiltInGetMem(std::intptr_t Size) { return std::malloc(Size > 0 ? std::size_t(Size) : 1); }
std::int32_t QP_HEAPCALL BuiltInFreeMem(void* P) {
  std::free(P);
  return 0;
}
// Here the minimum of one byte also keeps realloc from freeing the block at size zero.
void* QP_HEAPCALL BuiltInReallocMem(void* P, std::intptr_t Size) {
  return std::realloc(P, Size > 0 ? std::size_t(Size) : 1);
}
void* QP_HEAPCALL BuiltInAllocMem(std::intptr_t Size) { return std::calloc(1, Size > 0 ? std::size_t(Size) : 1); }
bool QP_HEAPCALL BuiltInLeakMark(void*) { return true; }

constexpr TMemoryManager kBuiltIn = {BuiltInGetMem,     BuiltInFreeMem,  BuiltInReallocMem,
                                     BuiltInAllocMem,   BuiltInLeakMark, BuiltInLeakMark};

// Constant-initialised: valid before any constructor of the module runs.
TMemoryManager gManager = kBuiltIn;

// All six entries must match, so a manager that differs in a single function counts as another
// one.
bool SameManager(const TMemoryManager& a, const TMemoryManager& b) {
  return a.GetMem == b.GetMem && a.FreeMem == b.FreeMem && a.ReallocMem == b.ReallocMem &&
         a.AllocMem == b.AllocMem && a.RegisterExpectedMemoryLeak == b.RegisterExpectedMemoryLeak &&
         a.UnregisterExpectedMemoryLeak == b.UnregisterExpectedMemoryLeak;
}

}  // namespace

const TMemoryManager& BuiltInMemoryManager() { return kBuiltIn; }
const TMemoryManager& MemoryManager() { return gManager; }
// Copies the table by value. A block still live at the switch is later resized or freed through
// the new manager.
void SetMemoryManager(const TMemoryManager& Manager) { gManager = Manager; }
bool IsBuiltInMemoryManager() { return SameManager(gManager, kBuiltIn); }

void* GetMem(std::size_t Size) {
  // A larger size would turn negative in the signed parameter, and the built-in manager would then
  // hand out one byte.
  if (Size > std::size_t(INTPTR_MAX)) throw std::bad_alloc();
  void* P = gManager.GetMem(static_cast<std::intptr_t>(Size));
  if (!P) throw std::bad_alloc();
  return P;
}

void* AllocMem(std::size_t Size) {
  if (Size > std::size_t(INTPTR_MAX)) throw std::bad_alloc();
  void* P = gManager.AllocMem(static_cast<std::intptr_t>(Size));
  if (!P) throw std::bad_alloc();
  return P;
}

void* ReallocMem(void* P, std::size_t Size) {
  if (Size > std::size_t(INTPTR_MAX)) throw std::bad_alloc();
  // A null P has no block to resize, so this acts as a fresh allocation.
  if (!P) return GetMem(Size);
  void* Q = gManager.ReallocMem(P, static_cast<std::intptr_t>(Size));
  // P is not freed here: after a failed realloc the old block is still the caller's.
  if (!Q) throw std::bad_alloc();
  return Q;
}

void FreeMem(void* P) {
  if (P) gManager.FreeMem(P);
}

}  // namespace qp
