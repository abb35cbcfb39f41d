// A cancel while the real svn client waits for a server that accepts the
// connection and never answers (stalled-server.sh starts one and names it in
// QP_STALLED_URL): the open ends soon after the cancel, the repository is
// unlisted, and no svn child of this process is left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "BrowserTestSupport.h"
#include "ProcessTable.h"
#include "runner/Process.h"

namespace qp {
namespace {

using TClock = std::chrono::steady_clock;

TClock::time_point gCancelAt;  // from then on every run is cancelled
bool PastCancelTime() { return TClock::now() >= gCancelAt; }

TEST(RealClientCancel, AStalledListingEndsUnlistedAndLeavesNoSvn) {
  const char* Url = std::getenv("QP_STALLED_URL");
  ASSERT_NE(Url, nullptr) << "run through stalled-server.sh";
  const TClock::time_point Start = TClock::now();
  gCancelAt = Start + std::chrono::seconds(2);
  const TCancelCheck Previous = SetCancelCheck(PastCancelTime);
  TRef<IRepository> Repo = test::OpenRepositoryUtf8(Url);
  const auto Took = TClock::now() - Start;
  SetCancelCheck(Previous);

  EXPECT_FALSE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCount(), 0);
  // svn waited for the server until the cancel, and only the cancel ended it.
  EXPECT_GE(Took, std::chrono::seconds(2));
  EXPECT_LT(Took, std::chrono::seconds(20));
  EXPECT_TRUE(faulttest::ChildProcesses().empty());
}

}  // namespace
}  // namespace qp
