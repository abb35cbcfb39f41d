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
  const std::string Repo = EnsureRepository();
  qp::PrepareCommandTexts();
  const std::string Url = FileUrl(Repo, "wide");
  qp::TOwnedPath Path;
  Path.SetVirtualPath(qp::Utf8ToWide(Url));
  Path.Get().Provider = qp::ProviderTag;

  int Count = 0;
  auto Open = [&] {
    qp::ForgetListableUrls();  // a first open, parent probe included, as the bare runs do
    qp::TRef<qp::IRepository> r;
    qp::CreateSvnRepository(Path.Get(), r.Put());
    Count = r->GetCount();
  };
  auto Bare = [&] {
    RunBare({"svn", "ls", FileUrl(Repo, "")});
    RunBare({"svn", "ls", "--xml", Url});
  };
  Open();  // warm the caches for both
  Bare();
  // Interleaved, so that a busy moment of the machine falls on both alike.
  std::vector<double> Plugins, Bares;
  for (int i = 0; i < 9; ++i) {
    Plugins.push_back(Seconds(Open));
    Bares.push_back(Seconds(Bare));
  }
  std::sort(Plugins.begin(), Plugins.end());
  std::sort(Bares.begin(), Bares.end());
  const double Plugin = Plugins[Plugins.size() / 2];
  const double Baseline = Bares[Bares.size() / 2];
  std::printf("%d entries; plug-in %.1f ms, bare runs %.1f ms\n", Count, Plugin * 1e3, Baseline * 1e3);
  char Text[96];
  std::snprintf(Text, sizeof Text, "bare svn ls + svn ls --xml %.1f ms", Baseline * 1e3);
  Figure("repository open", Plugin * 1e3, "ms", Text, Plugin / Baseline);
  qp::ReleaseCommandTexts();
  return Count == kWideEntries ? 0 : 1;
}
