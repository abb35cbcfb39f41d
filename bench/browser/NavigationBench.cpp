// A step into a folder whose parent the module has listed. Over svnserve on
// 127.0.0.1, a step into a 100-entry folder with nothing kept (one svn run)
// against one bare "svn ls --xml" of it. Through a proxy that delays each
// direction by 25 ms, as a network does: a step into a folder listed ahead
// of it, and one into a folder that was not (the seventeenth of its parent),
// each against one bare "svn ls -v" of it through the proxy. And opening a
// 20 000-entry folder, its parent known, against "svn ls --xml" read through a
// pipe ("| cat") and written into a file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <vector>

#include "BenchSupport.h"
#include "DelayProxy.h"
#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"
#include "support/SvnRepo.h"

namespace {

using namespace qpbench;

constexpr int kStepEntries = 100;
// The folder that the proxied steps list: twenty subfolders, the first and
// the seventeenth (beyond what is listed ahead) of a hundred entries each.
constexpr int kAheadFolders = 20;
constexpr int kNotAhead = 17;
// Time for the runs that list ahead to end after the parent appears: four
// runs side by side, each of four folders at about one bare listing each.
constexpr auto kReadyAfter = std::chrono::milliseconds(2500);
constexpr auto kProxyDelay = std::chrono::milliseconds(25);

std::string FolderName(int Index) { return (Index < 10 ? "d0" : "d") + std::to_string(Index); }

// Medians of Runs interleaved timings of A and B, so that a busy moment of
// the machine falls on both alike.
std::pair<double, double> InterleavedMedians(int Runs, const std::function<void()>& A,
                                             const std::function<void()>& B) {
  std::vector<double> a, b;
  for (int i = 0; i < Runs; ++i) {
    a.push_back(Seconds(A));
    b.push_back(Seconds(B));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return {a[a.size() / 2], b[b.size() / 2]};
}

void Report(const char* Name, double Value, const char* Baseline, double BaselineValue) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %.1f ms", Baseline, BaselineValue * 1e3);
  Figure(Name, Value * 1e3, "ms", text, Value / BaselineValue);
}

}  // namespace

int main() {
  qp::PrepareCommandTexts();
  bool ok = true;
  {
    qptest::TSvnRepo server;
    for (int i = 0; i < kStepEntries; ++i) server.WriteFile("step/entry-" + std::to_string(i) + ".txt", "entry\n");
    server.Commit("step");
    const std::string stepUrl = server.ServeUrl() + "/step";
    const qp::TOwnedPath root = PathOf(server.ServeUrl()), step = PathOf(stepUrl);
    // Nothing kept and nothing listed ahead: each step is the one run.
    qp::SetListingAhead(false);
    OpenCount(root);  // the pane shows the parent first: its URL is known from then on
    int entries = 0;
    auto plugin = [&] { entries = OpenCount(step); };
    auto bare = [&] { RunBare({"svn", "ls", "--xml", stepUrl}); };
    plugin();
    bare();
    const auto [stepSeconds, bareSeconds] = InterleavedMedians(15, plugin, bare);
    std::printf("step into %d entries over svnserve: plug-in %.1f ms, bare %.1f ms\n", entries, stepSeconds * 1e3,
                bareSeconds * 1e3);
    Report("step into a folder (svnserve)", stepSeconds, "bare svn ls --xml", bareSeconds);
    ok = ok && entries == kStepEntries;
    qp::SetListingAhead(true);
  }
  {
    qptest::TSvnRepo server;
    for (int d = 0; d < kAheadFolders; ++d) {
      const int count = d == 0 || d == kNotAhead ? kStepEntries : 1;
      for (int i = 0; i < count; ++i) server.WriteFile("ahead/" + FolderName(d) + "/entry-" + std::to_string(i) + ".txt", "entry\n");
    }
    server.Commit("ahead");
    const std::string direct = server.ServeUrl();
    qpbench::TDelayProxy proxy(std::stoi(direct.substr(direct.rfind(':') + 1)), kProxyDelay);
    const std::string parentUrl = "svn://127.0.0.1:" + std::to_string(proxy.Port()) + "/ahead";
    const std::string aheadUrl = parentUrl + "/" + FolderName(0), notAheadUrl = parentUrl + "/" + FolderName(kNotAhead);
    const qp::TOwnedPath parent = PathOf(parentUrl), ahead = PathOf(aheadUrl), notAhead = PathOf(notAheadUrl);
    // Each try starts as a module does that has listed nothing yet but the
    // parent's parent: the pane shows the parent, then the user steps.
    const auto showParent = [&] {
      qp::SetListingAhead(false);
      qp::SetListingAhead(true);
      OpenCount(parent);
    };
    int aheadEntries = 0, notAheadEntries = 0;
    std::vector<double> aheadSteps, notAheadSteps, bareAhead, bareNotAhead;
    for (int i = 0; i < 3; ++i) {
      showParent();
      std::this_thread::sleep_for(kReadyAfter);
      aheadSteps.push_back(Seconds([&] { aheadEntries = OpenCount(ahead); }));
      // At once after the parent appears, its runs still going: they end first.
      showParent();
      notAheadSteps.push_back(Seconds([&] { notAheadEntries = OpenCount(notAhead); }));
      bareAhead.push_back(Seconds([&] { RunBare({"svn", "ls", "-v", aheadUrl}); }));
      bareNotAhead.push_back(Seconds([&] { RunBare({"svn", "ls", "-v", notAheadUrl}); }));
    }
    for (auto* times : {&aheadSteps, &notAheadSteps, &bareAhead, &bareNotAhead}) std::sort(times->begin(), times->end());
    const auto median = [](const std::vector<double>& t) { return t[t.size() / 2]; };
    std::printf("through a %d ms proxy: step into a folder listed ahead %.1f ms (bare %.1f ms), not listed ahead %.1f ms "
                "(bare %.1f ms)\n",
                int(kProxyDelay.count()), median(aheadSteps) * 1e3, median(bareAhead) * 1e3,
                median(notAheadSteps) * 1e3, median(bareNotAhead) * 1e3);
    Report("step into a folder listed ahead (25 ms proxy)", median(aheadSteps), "bare svn ls -v", median(bareAhead));
    Report("step into a folder not listed ahead (25 ms proxy)", median(notAheadSteps), "bare svn ls -v",
           median(bareNotAhead));
    qp::EndListingAhead();
    ok = ok && aheadEntries == kStepEntries && notAheadEntries == kStepEntries;
  }
  {
    const std::string repo = EnsureRepository();
    const std::string url = FileUrl(repo, "wide");
    const qp::TOwnedPath wide = PathOf(url);
    const std::string file = (std::filesystem::path(QP_BENCH_DATA_DIR) / "navigation-listing.txt").string();
    int entries = 0;
    auto plugin = [&] { entries = OpenCount(wide); };
    auto piped = [&] { RunBare({"sh", "-c", "svn ls --xml '" + url + "' | cat"}); };
    auto filed = [&] { RunBare({"sh", "-c", "svn ls --xml '" + url + "' > '" + file + "'"}); };
    plugin();  // from here on the parent is known: each open is one listing
    piped();
    filed();
    const auto [openSeconds, pipeSeconds] = InterleavedMedians(9, plugin, piped);
    const auto [openSeconds2, fileSeconds] = InterleavedMedians(9, plugin, filed);
    std::printf("open of %d entries: plug-in %.1f / %.1f ms, piped %.1f ms, into a file %.1f ms\n", entries,
                openSeconds * 1e3, openSeconds2 * 1e3, pipeSeconds * 1e3, fileSeconds * 1e3);
    Report("open 20000 entries, parent known, vs pipe", openSeconds, "svn ls --xml | cat", pipeSeconds);
    Report("open 20000 entries, parent known, vs file", openSeconds2, "svn ls --xml > file", fileSeconds);
    std::filesystem::remove(file);
    ok = ok && entries == kWideEntries;
  }
  qp::SetListingAhead(false);  // ends what runs, drops what is kept
  qp::ForgetListableUrls();
  qp::ReleaseCommandTexts();
  return ok ? 0 : 1;
}
