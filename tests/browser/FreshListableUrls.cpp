// Each test case starts with the module's memory of listable URLs empty, as
// a freshly loaded module has it: cases that reuse one made-up URL must not
// see each other's probes.
#include <gtest/gtest.h>

#include "browser/ListableUrls.h"

namespace {

class TForgetBeforeEachCase final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { qp::ForgetListableUrls(); }
  void OnTestProgramEnd(const testing::UnitTest&) override { qp::ForgetListableUrls(); }
};

const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TForgetBeforeEachCase);
  return true;
}();

}  // namespace
