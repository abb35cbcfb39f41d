// Opening a 20 000-entry directory for the first time through the plug-in
// (parent probe, listing, parse) against the two bare svn runs it costs.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "browser/ListableUrls.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"

int main() {
  using namespace qpbench;
  const std::string repo = EnsureRepository();
  qp::PrepareCommandTexts();
  const std::string url = FileUrl(repo, "wide");
  qp::TOwnedPath path;
  path.SetVirtualPath(qp::Utf8ToWide(url));
  path.Get().Provider = qp::ProviderTag;

  int count = 0;
  auto open = [&] {
    qp::ForgetListableUrls();  // a first open, parent probe included, as the bare runs do
    qp::TRef<qp::IRepository> r;
    qp::CreateSvnRepository(path.Get(), r.Put());
    count = r->GetCount();
  };
  auto bare = [&] {
    RunBare({"svn", "ls", FileUrl(repo, "")});
    RunBare({"svn", "ls", "--xml", url});
  };
  open();  // warm the caches for both
  bare();
  // Interleaved, so that a busy moment of the machine falls on both alike.
  std::vector<double> plugins, bares;
  for (int i = 0; i < 9; ++i) {
    plugins.push_back(Seconds(open));
    bares.push_back(Seconds(bare));
  }
  std::sort(plugins.begin(), plugins.end());
  std::sort(bares.begin(), bares.end());
  const double plugin = plugins[plugins.size() / 2];
  const double baseline = bares[bares.size() / 2];
  std::printf("%d entries; plug-in %.1f ms, bare runs %.1f ms\n", count, plugin * 1e3, baseline * 1e3);
  char text[96];
  std::snprintf(text, sizeof text, "bare svn ls + svn ls --xml %.1f ms", baseline * 1e3);
  Figure("repository open", plugin * 1e3, "ms", text, plugin / baseline);
  qp::ReleaseCommandTexts();
  return count == kWideEntries ? 0 : 1;
}
