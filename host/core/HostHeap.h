// HostHeap.h - the host's heap: the six entry points that the module binds
// its memory manager to, and a count of the blocks they hand out.
//
// Blocks come from the C heap. Every block the heap hands out is remembered
// with its size, so `heap` can tell how many are live and a block that the
// module obtained before its binding (plain C heap memory) is freed without
// being counted.
#pragma once

#include <cstdint>

#include "frame/VantelShareMem.h"

namespace qp::host {

// The heap's entry points, in the order of TMemoryManager.
const TMemoryManager& HostHeap();

// Blocks handed out and not yet freed.
std::int64_t HostHeapLiveBlocks();

// Makes the host's own ANSI strings use this heap, as the module's do.
void InstallHostHeap();

// Overwrites every live block with a pattern, as the memory of a heap torn
// down reads: for a test that the module looks at none of it while the
// process ends.
void ScribbleOverLiveBlocks();

}  // namespace qp::host

// The entry points under their link names, for the export table and the
// Windows export definitions.
extern "C" {
void* QP_HEAPCALL VantelSysGetMem(std::intptr_t Size);
std::int32_t QP_HEAPCALL VantelSysFreeMem(void* P);
void* QP_HEAPCALL VantelSysReallocMem(void* P, std::intptr_t Size);
void* QP_HEAPCALL VantelSysAllocMem(std::intptr_t Size);
bool QP_HEAPCALL VantelSysRegisterExpectedMemoryLeak(void* P);
bool QP_HEAPCALL VantelSysUnregisterExpectedMemoryLeak(void* P);
}
