// The parent probe of a first open, against the svn test double: it runs
// beside the listing, not before it; a cancel while the open waits for it
// ends it, and one that writes on and on is ended once it has shown that the
// parent lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "ProcessTable.h"
#include "browser/ListableUrls.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::OpenRepositoryUtf8;

const char kUrl[] = "svn://server/repo/trunk";

const qptest::TSvnDouble* gSvn = nullptr;
std::string gProbeMark;  // made by the probe before it hangs

// Yes once the probe hangs and the listing's process has ended and been
// reaped: the cancel can reach the probe alone, never the listing.
bool ProbeHangsAlone() {
  if (!fs::exists(fs::u8path(gProbeMark))) return false;
  for (const qptest::TSvnCall& Call : gSvn->Calls()) {
    if (Call.Args.size() < 2 || Call.Args[0] != "ls" || Call.Args[1] != "--xml") continue;
    const std::vector<faulttest::TProcessId> Living = faulttest::ChildProcesses();
    return std::find(Living.begin(), Living.end(), faulttest::TProcessId(Call.Pid)) == Living.end();
  }
  return false;
}

std::string Listing() {
  return "when ls --xml\n" + qptest::OutStep(qptest::XmlListing(kUrl, {{"a.txt", false, 12}, {"b.txt", false, 3}}));
}

class ProbeBeside : public testing::Test {
 protected:
  void SetUp() override {
    ForgetListableUrls();
    gSvn = &Svn;
    gProbeMark = Svn.PathIn("probing");
  }
  void TearDown() override {
    SetCancelCheck(nullptr);
    faulttest::KillDoubleProcesses();
    gSvn = nullptr;
  }
  qptest::TSvnDouble Svn;
};

// A probe that never ends: the listing is done all the same (it never
// waited for the probe), and the user's cancel while the open waits for the
// probe ends it there: the open returns listed, with nothing of the probe
// left, no process and no file, and the parent unknown. A refresh probes
// again and learns it.
TEST_F(ProbeBeside, TheListingGoesBesideAHangingProbeAndACancelEndsIt) {
  Svn.Scenario(Listing() + "when ls\nmark " + gProbeMark + "\nhang\n");
  SetCancelCheck(ProbeHangsAlone);
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  EXPECT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCount(), 2);
  EXPECT_EQ(Repo->GetCapabilities(), 1);
  EXPECT_TRUE(faulttest::DoubleProcesses().empty());
  EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());

  SetCancelCheck(nullptr);
  Svn.Scenario(Listing() + "when ls\nout trunk/\\n\n");
  Svn.ClearCalls();
  Repo->Refresh();
  EXPECT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCapabilities(), 5);
  EXPECT_EQ(Svn.CallLines(), (std::vector<std::string>{"ls svn://server/repo@", "ls --xml svn://server/repo/trunk@"}));
}

// A parent whose listing goes on and on (far more than the open could use)
// has shown that it lists: the probe is ended there, its file bounded, and
// the parent offered.
TEST_F(ProbeBeside, AProbeThatWritesOnIsEndedOnceTheParentShowsItLists) {
  Svn.Scenario(Listing() + "when ls\nout-pattern 1000000\nhang\n");
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  EXPECT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCapabilities(), 5);
  EXPECT_TRUE(faulttest::DoubleProcesses().empty());
  EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());
}

}  // namespace
}  // namespace qp
