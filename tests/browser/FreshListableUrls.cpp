// Each test case starts with the module's memory of listable (and reached)
// URLs empty, as
// a freshly loaded module has it: cases that reuse one made-up URL must not
// see each other's probes. Listing ahead, and with it the listings kept for a
// step, is off: a case that counts the runs of each step sees only the
// step's own. The cases of listing ahead switch it on.
#include <gtest/gtest.h>

#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "conversation/ReachedUrl.h"

namespace {

class TForgetBeforeEachCase final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { Forget(); }
  void OnTestProgramEnd(const testing::UnitTest&) override { Forget(); }
  static void Forget() {
    qp::ForgetListableUrls();
    qp::ForgetReachedUrls();
    qp::SetListingAhead(false);
  }
};

const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TForgetBeforeEachCase);
  return true;
}();

}  // namespace
