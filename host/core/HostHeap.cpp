#include "HostHeap.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <unordered_map>

#include "host/core/HostOs.h"

namespace qp::host {

namespace {

// The live blocks and their sizes. Function-local so that it exists before the first call,
// whatever the order of static construction; never destroyed, since the
// module may free blocks while the process ends.
struct TLiveSet {
  std::mutex Lock;
  std::unordered_map<void*, std::size_t> Blocks;
};
TLiveSet& Live() {
  static TLiveSet* Set = new TLiveSet();
  return *Set;
}

void Remember(void* P, std::size_t Size) {
  if (!P) return;
  std::lock_guard<std::mutex> Hold(Live().Lock);
  Live().Blocks[P] = Size;
}

// A real host's heap may be gone while the process ends, so a module must
// free nothing then; this one says so on standard error when one does.
void CheckNotEnding() {
  if (!os::ProcessEnding()) return;
  static const char kSaid[] = "vantel: a block of the host's heap was freed while the process ended\n";
  std::fwrite(kSaid, 1, sizeof kSaid - 1, stderr);
}

// True when P was one of ours (and is forgotten now); Size is its size then.
bool Forget(void* P, std::size_t& Size) {
  CheckNotEnding();
  std::lock_guard<std::mutex> Hold(Live().Lock);
  const auto Found = Live().Blocks.find(P);
  if (Found == Live().Blocks.end()) return false;
  Size = Found->second;
  Live().Blocks.erase(Found);
  return true;
}

}  // namespace

const TMemoryManager& HostHeap() {
  static const TMemoryManager Heap = {VantelSysGetMem,    VantelSysFreeMem,
                                      VantelSysReallocMem, VantelSysAllocMem,
                                      VantelSysRegisterExpectedMemoryLeak,
                                      VantelSysUnregisterExpectedMemoryLeak};
  return Heap;
}

std::int64_t HostHeapLiveBlocks() {
  std::lock_guard<std::mutex> Hold(Live().Lock);
  return static_cast<std::int64_t>(Live().Blocks.size());
}

void InstallHostHeap() { SetMemoryManager(HostHeap()); }

void ScribbleOverLiveBlocks() {
  std::lock_guard<std::mutex> Hold(Live().Lock);
  // Each word a different address in the system's half of a 32-bit process,
  // where nothing of a program lies: a pointer read from the block leads
  // nowhere, and no begin and end of a container are alike, so none reads
  // as empty.
  std::uint32_t Word = 0xDD000000u;
  for (const auto& [Block, Size] : Live().Blocks) {
    auto* Bytes = static_cast<unsigned char*>(Block);
    for (std::size_t At = 0; At < Size; At += sizeof Word, Word += 4)
      std::memcpy(Bytes + At, &Word, Size - At < sizeof Word ? Size - At : sizeof Word);
  }
}

}  // namespace qp::host

using qp::host::Forget;
using qp::host::Remember;

// A size of zero or below allocates nothing and answers null, as the host's
// heap does; the module's allocation layer never asks for it.
void* QP_HEAPCALL VantelSysGetMem(std::intptr_t Size) {
  if (Size <= 0) return nullptr;
  void* P = std::malloc(static_cast<std::size_t>(Size));
  Remember(P, static_cast<std::size_t>(Size));
  return P;
}

std::int32_t QP_HEAPCALL VantelSysFreeMem(void* P) {
  if (!P) return 0;
  std::size_t Size = 0;
  Forget(P, Size);  // a block from before the binding is freed all the same
  std::free(P);
  return 0;
}

void* QP_HEAPCALL VantelSysReallocMem(void* P, std::intptr_t Size) {
  if (!P) return VantelSysGetMem(Size);
  if (Size <= 0) {
    VantelSysFreeMem(P);
    return nullptr;
  }
  std::size_t OldSize = 0;
  bool Ours = Forget(P, OldSize);
  void* Q = std::realloc(P, static_cast<std::size_t>(Size));
  if (!Q) {
    if (Ours) Remember(P, OldSize);  // the old block stays valid and live
    return nullptr;
  }
  Remember(Q, static_cast<std::size_t>(Size));
  return Q;
}

void* QP_HEAPCALL VantelSysAllocMem(std::intptr_t Size) {
  if (Size <= 0) return nullptr;
  void* P = std::calloc(1, static_cast<std::size_t>(Size));
  Remember(P, static_cast<std::size_t>(Size));
  return P;
}

// Expected leaks are not tracked apart: a marked block still counts as live.
bool QP_HEAPCALL VantelSysRegisterExpectedMemoryLeak(void* P) { return P != nullptr; }
bool QP_HEAPCALL VantelSysUnregisterExpectedMemoryLeak(void* P) { return P != nullptr; }
