// Opening a 20 000-entry directory through the plug-in (parent probe, listing,
// parse) against the two bare svn runs it costs.
#include <cstdio>

#include "BenchSupport.h"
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
    qp::TRef<qp::IRepository> r;
    qp::CreateSvnRepository(path.Get(), r.Put());
    count = r->GetCount();
  };
  auto bare = [&] {
    RunBare({"svn", "ls", FileUrl(repo, "")});
    RunBare({"svn", "ls", "-v", url});
  };
  open();  // warm the caches for both
  bare();
  const double plugin = Median(7, open);
  const double baseline = Median(7, bare);
  std::printf("%d entries; plug-in %.1f ms, bare runs %.1f ms\n", count, plugin * 1e3, baseline * 1e3);
  char text[96];
  std::snprintf(text, sizeof text, "bare svn ls + svn ls -v %.1f ms", baseline * 1e3);
  Figure("repository open", plugin * 1e3, "ms", text, plugin / baseline);
  qp::ReleaseCommandTexts();
  return count == kWideEntries ? 0 : 1;
}
