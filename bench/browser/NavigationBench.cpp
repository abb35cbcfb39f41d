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
  char Text[128];
  std::snprintf(Text, sizeof Text, "%s %.1f ms", Baseline, BaselineValue * 1e3);
  Figure(Name, Value * 1e3, "ms", Text, Value / BaselineValue);
}

}  // namespace

int main() {
  qp::PrepareCommandTexts();
  bool Ok = true;
  {
    qptest::TSvnRepo Server;
    for (int i = 0; i < kStepEntries; ++i) Server.WriteFile("step/entry-" + std::to_string(i) + ".txt", "entry\n");
    Server.Commit("step");
    const std::string StepUrl = Server.ServeUrl() + "/step";
    const qp::TOwnedPath Root = PathOf(Server.ServeUrl()), Step = PathOf(StepUrl);
    // Nothing kept and nothing listed ahead: each step is the one run.
    qp::SetListingAhead(false);
    OpenCount(Root);  // the pane shows the parent first: its URL is known from then on
    int Entries = 0;
    auto Plugin = [&] { Entries = OpenCount(Step); };
    auto Bare = [&] { RunBare({"svn", "ls", "--xml", StepUrl}); };
    Plugin();
    Bare();
    const auto [StepSeconds, BareSeconds] = InterleavedMedians(15, Plugin, Bare);
    std::printf("step into %d entries over svnserve: plug-in %.1f ms, bare %.1f ms\n", Entries, StepSeconds * 1e3,
                BareSeconds * 1e3);
    Report("step into a folder (svnserve)", StepSeconds, "bare svn ls --xml", BareSeconds);
    Ok = Ok && Entries == kStepEntries;
    qp::SetListingAhead(true);
  }
  {
    qptest::TSvnRepo Server;
    for (int d = 0; d < kAheadFolders; ++d) {
      const int Count = d == 0 || d == kNotAhead ? kStepEntries : 1;
      for (int i = 0; i < Count; ++i) Server.WriteFile("ahead/" + FolderName(d) + "/entry-" + std::to_string(i) + ".txt", "entry\n");
    }
    Server.Commit("ahead");
    const std::string Direct = Server.ServeUrl();
    qpbench::TDelayProxy Proxy(std::stoi(Direct.substr(Direct.rfind(':') + 1)), kProxyDelay);
    const std::string ParentUrl = "svn://127.0.0.1:" + std::to_string(Proxy.Port()) + "/ahead";
    const std::string AheadUrl = ParentUrl + "/" + FolderName(0), NotAheadUrl = ParentUrl + "/" + FolderName(kNotAhead);
    const qp::TOwnedPath Parent = PathOf(ParentUrl), Ahead = PathOf(AheadUrl), NotAhead = PathOf(NotAheadUrl);
    // Each try starts as a module does that has listed nothing yet but the
    // parent's parent: the pane shows the parent, then the user steps.
    const auto ShowParent = [&] {
      qp::SetListingAhead(false);
      qp::SetListingAhead(true);
      OpenCount(Parent);
    };
    int AheadEntries = 0, NotAheadEntries = 0;
    std::vector<double> AheadSteps, NotAheadSteps, BareAhead, BareNotAhead;
    for (int i = 0; i < 3; ++i) {
      ShowParent();
      std::this_thread::sleep_for(kReadyAfter);
      AheadSteps.push_back(Seconds([&] { AheadEntries = OpenCount(Ahead); }));
      // At once after the parent appears, its runs still going: they end first.
      ShowParent();
      NotAheadSteps.push_back(Seconds([&] { NotAheadEntries = OpenCount(NotAhead); }));
      BareAhead.push_back(Seconds([&] { RunBare({"svn", "ls", "-v", AheadUrl}); }));
      BareNotAhead.push_back(Seconds([&] { RunBare({"svn", "ls", "-v", NotAheadUrl}); }));
    }
    for (auto* Times : {&AheadSteps, &NotAheadSteps, &BareAhead, &BareNotAhead}) std::sort(Times->begin(), Times->end());
    const auto Median = [](const std::vector<double>& t) { return t[t.size() / 2]; };
    std::printf("through a %d ms proxy: step into a folder listed ahead %.1f ms (bare %.1f ms), not listed ahead %.1f ms "
                "(bare %.1f ms)\n",
                int(kProxyDelay.count()), Median(AheadSteps) * 1e3, Median(BareAhead) * 1e3,
                Median(NotAheadSteps) * 1e3, Median(BareNotAhead) * 1e3);
    Report("step into a folder listed ahead (25 ms proxy)", Median(AheadSteps), "bare svn ls -v", Median(BareAhead));
    Report("step into a folder not listed ahead (25 ms proxy)", Median(NotAheadSteps), "bare svn ls -v",
           Median(BareNotAhead));
    qp::EndListingAhead();
    Ok = Ok && AheadEntries == kStepEntries && NotAheadEntries == kStepEntries;
  }
  {
    const std::string Repo = EnsureRepository();
    const std::string Url = FileUrl(Repo, "wide");
    const qp::TOwnedPath Wide = PathOf(Url);
    const std::string File = (std::filesystem::path(QP_BENCH_DATA_DIR) / "navigation-listing.txt").string();
    int Entries = 0;
    auto Plugin = [&] { Entries = OpenCount(Wide); };
    auto Piped = [&] { RunBare({"sh", "-c", "svn ls --xml '" + Url + "' | cat"}); };
    auto Filed = [&] { RunBare({"sh", "-c", "svn ls --xml '" + Url + "' > '" + File + "'"}); };
    Plugin();  // from here on the parent is known: each open is one listing
    Piped();
    Filed();
    const auto [OpenSeconds, PipeSeconds] = InterleavedMedians(9, Plugin, Piped);
    const auto [OpenSeconds2, FileSeconds] = InterleavedMedians(9, Plugin, Filed);
    std::printf("open of %d entries: plug-in %.1f / %.1f ms, piped %.1f ms, into a file %.1f ms\n", Entries,
                OpenSeconds * 1e3, OpenSeconds2 * 1e3, PipeSeconds * 1e3, FileSeconds * 1e3);
    Report("open 20000 entries, parent known, vs pipe", OpenSeconds, "svn ls --xml | cat", PipeSeconds);
    Report("open 20000 entries, parent known, vs file", OpenSeconds2, "svn ls --xml > file", FileSeconds);
    std::filesystem::remove(File);
    Ok = Ok && Entries == kWideEntries;
  }
  qp::SetListingAhead(false);  // ends what runs, drops what is kept
  qp::ForgetListableUrls();
  qp::ReleaseCommandTexts();
  return Ok ? 0 : 1;
}
