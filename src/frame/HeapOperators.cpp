// The module's operator new and delete go through its memory manager, so that
// after the heap binding every allocation of the module lands on the host's
// heap. Linked into the module only; the module keeps its symbols local, so
// these replace the global operators for the module's own code alone.
#include <new>

#include "frame/VantelShareMem.h"

void* operator new(std::size_t Size) { return qp::GetMem(Size); }
void* operator new[](std::size_t Size) { return qp::GetMem(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return qp::GetMem(Size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return qp::GetMem(Size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* P) noexcept { qp::FreeMem(P); }
void operator delete[](void* P) noexcept { qp::FreeMem(P); }
void operator delete(void* P, std::size_t) noexcept { qp::FreeMem(P); }
void operator delete[](void* P, std::size_t) noexcept { qp::FreeMem(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { qp::FreeMem(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { qp::FreeMem(P); }
