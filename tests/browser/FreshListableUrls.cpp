// Each test case starts with the module's memory of listable (and reached)
// URLs empty, as
// a freshly loaded module has it: cases that reuse one made-up URL must not
// see each other's probes.
#include <gtest/gtest.h>

#include "browser/ListableUrls.h"
#include "browser/ReachedUrl.h"

namespace {

class TForgetBeforeEachCase final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { Forget(); }
  void OnTestProgramEnd(const testing::UnitTest&) override { Forget(); }
  static void Forget() {
    qp::ForgetListableUrls();
    qp::ForgetReachedUrls();
  }
};

const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TForgetBeforeEachCase);
  return true;
}();

}  // namespace
