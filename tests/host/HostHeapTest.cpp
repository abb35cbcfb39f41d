// The host heap's accounting of live blocks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/core/HostHeap.h"

namespace {

using qp::host::HostHeap;
using qp::host::HostHeapLiveBlocks;

TEST(HostHeap, CountsBlocksUntilTheyAreFreed) {
  const qp::TMemoryManager& H = HostHeap();
  std::int64_t Before = HostHeapLiveBlocks();
  void* A = H.GetMem(16);
  void* B = H.AllocMem(32);
  ASSERT_TRUE(A && B);
  EXPECT_EQ(static_cast<unsigned char*>(B)[31], 0);
  EXPECT_EQ(HostHeapLiveBlocks(), Before + 2);
  void* C = H.ReallocMem(A, 4096);  // moved or not, still one block
  ASSERT_TRUE(C);
  EXPECT_EQ(HostHeapLiveBlocks(), Before + 2);
  H.FreeMem(C);
  H.FreeMem(B);
  EXPECT_EQ(HostHeapLiveBlocks(), Before);
}

TEST(HostHeap, EmptySizesGiveNothingAndForeignBlocksLeaveTheCountAlone) {
  const qp::TMemoryManager& H = HostHeap();
  std::int64_t Before = HostHeapLiveBlocks();
  EXPECT_EQ(H.GetMem(0), nullptr);
  EXPECT_EQ(H.AllocMem(-5), nullptr);
  EXPECT_EQ(H.FreeMem(nullptr), 0);
  void* FromNull = H.ReallocMem(nullptr, 8);  // resizing nothing allocates
  EXPECT_EQ(HostHeapLiveBlocks(), Before + 1);
  EXPECT_EQ(H.ReallocMem(FromNull, 0), nullptr);  // resizing to nothing frees
  EXPECT_EQ(HostHeapLiveBlocks(), Before);
  // A block from the C heap (what a module holds from before its binding) is
  // freed without disturbing the count.
  H.FreeMem(std::malloc(8));
  EXPECT_EQ(HostHeapLiveBlocks(), Before);
}

}  // namespace
