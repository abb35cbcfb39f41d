// A step into a folder whose parent the module has listed: one svn run. Over
// svnserve on 127.0.0.1, a step into a 100-entry folder against one bare
// "svn ls --xml" of it; and opening a 20 000-entry folder, its parent known,
// against "svn ls --xml" read through a pipe ("| cat") and written into a file.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchSupport.h"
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
  qp::ForgetListableUrls();
  qp::ReleaseCommandTexts();
  return ok ? 0 : 1;
}
