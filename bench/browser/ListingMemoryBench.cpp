// The memory an open of a 100 000-entry folder costs, on either system: the
// svn test double writes the listing (as "svn ls --xml" writes it), the
// module reads it into its records. The process's peak memory grows by what
// the open held at its most, against the records' own size, the least any
// reading of the listing into host records holds.
#include <cstdio>
#include <cstddef>
#include <string>

#include "BenchFigures.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"
#include "frame/VantelIntf.h"
#include "browser/ListAhead.h"
#include "support/SvnDouble.h"

namespace {

// The process's peak memory so far, in KiB: its peak resident set (working
// set on Windows).
long PeakMemoryKiB();

}  // namespace

#include "frame/Platform.h"
#if QP_WINDOWS
#include "Windows/PeakMemory.inc"
#else
#include "Unix/PeakMemory.inc"
#endif

namespace {

constexpr int kEntries = 100000;
const char kUrl[] = "svn://server/repo/wide";

}  // namespace

// An argument, when given, is the length of each entry's name in bytes (15
// by default, as "file-000000.txt"): the longer the names, the larger the
// document beside the same count of records.
int main(int Argc, char** Argv) {
  const std::size_t NameBytes = Argc > 1 ? std::size_t(std::stoul(Argv[1])) : 15;
  qp::PrepareCommandTexts();
  qp::SetListingAhead(false);
  qptest::TSvnDouble Svn;
  const std::string Entry =
      "<entry kind=\"file\"><name>" + std::string(NameBytes, 'n') + "</name><size>1234</size><commit revision=\"17\"><author>bench</author>"
      "<date>2026-10-01T03:00:00.000000Z</date></commit></entry>\\n";
  Svn.Scenario("when ls --xml\nout <?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<lists>\\n<list path=\"" +
               std::string(kUrl) + "\">\\n\nout-repeat " + std::to_string(kEntries) + " " + Entry +
               "\nout </list>\\n</lists>\\n\nwhen ls\nout wide/\\n\n");
  qp::TOwnedPath Path;
  Path.SetVirtualPath(qp::Utf8ToWide(kUrl));
  Path.Get().Provider = qp::ProviderTag;
  const long Before = PeakMemoryKiB();
  int Count = 0;
  {
    qp::TRef<qp::IRepository> Repo;
    qp::CreateSvnRepository(Path.Get(), Repo.Put());
    Count = Repo->GetCount();
  }
  const double GrowthMiB = double(PeakMemoryKiB() - Before) / 1024;
  const double RecordsMiB = double(kEntries) * double(sizeof(qp::TFileItem)) / (1024 * 1024);
  std::printf("open of %d entries: peak memory grew %.1f MiB, records %.1f MiB\n", Count, GrowthMiB, RecordsMiB);
  char Baseline[64];
  std::snprintf(Baseline, sizeof Baseline, "the records %.1f MiB", RecordsMiB);
  qpbench::Figure("peak memory of a 100 000-entry open", GrowthMiB, "MiB", Baseline, GrowthMiB / RecordsMiB);
  qp::ReleaseCommandTexts();
  return Count == kEntries ? 0 : 1;
}
