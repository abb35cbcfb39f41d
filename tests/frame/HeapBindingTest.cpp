// Binding the module's heap to the host's: once, and never twice.
#include <gtest/gtest.h>

#include "FakeHostTable.h"
#include "frame/AnsiString.h"
#include "frame/VantelShareMem.h"

namespace qp {
namespace {

class HeapBinding : public testing::Test {
 protected:
  void SetUp() override {
    if (QP_WINDOWS) GTEST_SKIP() << "the host module is vantel.exe there; its tests cover the binding";
    frametest::ShownBoxes.clear();
  }
  // The binding outlives a test, and BindHostHeap refuses a second one, so the built-in manager
  // goes back after each test.
  void TearDown() override { SetMemoryManager(BuiltInMemoryManager()); }
};

TEST_F(HeapBinding, SendsEveryAllocationToTheHostHeap) {
  ASSERT_TRUE(IsBuiltInMemoryManager());
  ASSERT_TRUE(BindHostHeap());
  EXPECT_FALSE(IsBuiltInMemoryManager());
  // Taken after binding, because blocks from the built-in manager are not in this count; only the
  // difference matters.
  std::int64_t Before = frametest::LiveHeapBlocks;
  {
    AnsiString Text("allocated by the module");
    // Exactly one more block: the string's text and its bookkeeping share a single allocation.
    EXPECT_EQ(frametest::LiveHeapBlocks, Before + 1);
  }
  EXPECT_EQ(frametest::LiveHeapBlocks, Before);
  EXPECT_TRUE(frametest::ShownBoxes.empty());
}

TEST_F(HeapBinding, ASecondBindingIsAnAssertionFailure) {
  ASSERT_TRUE(BindHostHeap());
  EXPECT_FALSE(BindHostHeap());
  // SetUp emptied the list, so this one box comes from the refused call.
  ASSERT_EQ(frametest::ShownBoxes.size(), 1u);
  EXPECT_EQ(frametest::ShownBoxes[0].Text, u"Assertion failure (VantelShareMem, line 55)");
}

}  // namespace
}  // namespace qp
