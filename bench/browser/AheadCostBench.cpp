// What listing ahead costs the server and saves the user, through a proxy
// that delays each direction by 25 ms, over svnserve serving the benchmark
// repository: its root holds "tree" (100 folders of 1000 entries) and "wide"
// (20 000 entries, too many to keep). A user opens the root, steps into
// "tree", goes up beside "wide", waits a moment and steps into "tree" again:
// that last step against one bare "svn ls -v" of "tree", and the svnserve
// sessions of each click with its background runs included, against the one
// session of a bare listing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "DelayProxy.h"
#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "frame/CommandTexts.h"

namespace {

using namespace qpbench;
using namespace std::chrono_literals;

constexpr auto kProxyDelay = 25ms;
// Long enough for a click's background runs to end through the proxy; a user
// looks at a folder at least this long before the next click.
constexpr auto kSettle = 3s;
constexpr int kRounds = 3;

double MedianOf(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

}  // namespace

int main() {
  qp::PrepareCommandTexts();
  const std::filesystem::path Repository = EnsureRepository();
  const TServedRepository Server(Repository.parent_path().string());
  TDelayProxy Proxy(Server.Port(), kProxyDelay);
  const std::string Root = "svn://127.0.0.1:" + std::to_string(Proxy.Port()) + "/" + Repository.filename().string();
  const std::string Tree = Root + "/tree";
  const qp::TOwnedPath RootPath = PathOf(Root), TreePath = PathOf(Tree);

  // Sessions of one click: those it made itself and those of the runs it
  // started in the background, once they have ended.
  const auto Sessions = [&](const std::function<void()>& Click) {
    const int Before = Proxy.Connections();
    Click();
    std::this_thread::sleep_for(kSettle);
    return double(Proxy.Connections() - Before);
  };
  bool Ok = true;
  std::vector<double> Steps, Bare, OpenSessions, StepSessions, UpSessions, AgainSessions;
  for (int Round = 0; Round < kRounds; ++Round) {
    qp::SetListingAhead(false);  // nothing kept from the round before
    qp::ForgetListableUrls();
    qp::SetListingAhead(true);
    OpenSessions.push_back(Sessions([&] { Ok = OpenCount(RootPath) == 3 && Ok; }));
    StepSessions.push_back(Sessions([&] { Ok = OpenCount(TreePath) == 100 && Ok; }));
    UpSessions.push_back(Sessions([&] { OpenCount(RootPath); }));
    int Entries = 0;
    AgainSessions.push_back(Sessions([&] { Steps.push_back(Seconds([&] { Entries = OpenCount(TreePath); })); }));
    Ok = Ok && Entries == 100;
    const int Before = Proxy.Connections();
    Bare.push_back(Seconds([&] { RunBare({"svn", "ls", "-v", Tree}); }));
    Ok = Ok && Proxy.Connections() - Before == 1;
  }
  const double Step = MedianOf(Steps), BareStep = MedianOf(Bare);
  std::printf("through a %d ms proxy: step into tree after an up beside wide %.2f ms, bare svn ls -v %.1f ms; "
              "sessions: open %.0f, step %.0f, up %.0f, step again %.0f\n",
              int(kProxyDelay.count()), Step * 1e3, BareStep * 1e3, MedianOf(OpenSessions), MedianOf(StepSessions),
              MedianOf(UpSessions), MedianOf(AgainSessions));
  char Baseline[64];
  std::snprintf(Baseline, sizeof Baseline, "bare svn ls -v %.1f ms", BareStep * 1e3);
  Figure("step listed ahead, after an up beside 20000 entries (25 ms proxy)", Step * 1e3, "ms", Baseline,
         Step / BareStep);
  const char* const kOneSession = "bare listing 1 session";
  Figure("svnserve sessions of an open, background included", MedianOf(OpenSessions), "sessions", kOneSession,
         MedianOf(OpenSessions));
  Figure("svnserve sessions of a step into 100 folders, background included", MedianOf(StepSessions), "sessions",
         kOneSession, MedianOf(StepSessions));
  Figure("svnserve sessions of an up beside 20000 entries, background included", MedianOf(UpSessions), "sessions",
         kOneSession, MedianOf(UpSessions));
  Figure("svnserve sessions of a step back into a folder kept", MedianOf(AgainSessions), "sessions", kOneSession,
         MedianOf(AgainSessions));
  qp::SetListingAhead(false);
  qp::ForgetListableUrls();
  qp::ReleaseCommandTexts();
  return Ok ? 0 : 1;
}
