// Parsing the XML listing of a 100 000-entry tree, against the time the svn
// client takes to print it and against a bare pass over its lines. The rate
// counts entries: one per line of the text form the client printed before.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "browser/ListingXml.h"
#include "frame/CodePage.h"
#include "runner/Process.h"
#include "runner/CommandLine.h"
#include "runner/ShellHelpers.h"

int main() {
  using namespace qpbench;
  const std::string Repo = EnsureRepository();
  const std::u16string Line =
      u"svn ls --xml -R " + qp::QuoteArgument(qp::Utf8ToWide(FileUrl(Repo, "tree")));
  qp::AnsiString Listing, Errors;
  std::uint32_t ExitCode = 1;
  const double SvnSeconds = Median(3, [&] { qp::RunProcess(Line, qp::TempFolder(), {}, Listing, Errors, ExitCode); });
  if (ExitCode != 0 || Listing.Length() == 0) {
    std::fprintf(stderr, "svn ls --xml -R failed\n");
    return 1;
  }
  const std::string_view Text = Listing.View();
  std::size_t Lines = 0;
  for (char c : Text) Lines += c == '\n';

  qp::TFileArray Items;
  const double ParseSeconds = Median(5, [&] {
    std::vector<qp::TXmlListing> Lists;
    if (qp::ParseListingXml(Text, Lists) && Lists.size() == 1) Items = Lists.front().Items;
  });
  const std::size_t Entries = std::size_t(Items.Length());
  // The least any parser must do: find each line.
  std::size_t Found = 0;
  const double ScanSeconds = Median(5, [&] {
    std::string_view Rest = Text;
    Found = 0;
    while (!Rest.empty()) {
      const void* Feed = std::memchr(Rest.data(), '\n', Rest.size());
      const std::size_t n = Feed ? std::size_t(static_cast<const char*>(Feed) - Rest.data()) + 1 : Rest.size();
      Found += n > 0;
      Rest.remove_prefix(n);
    }
  });
  std::printf("%zu lines, %zu bytes, %zu entries parsed; svn %.3f s, parse %.3f s, scan %.4f s (%zu)\n", Lines,
              Text.size(), Entries, SvnSeconds, ParseSeconds, ScanSeconds, Found);
  const double Rate = double(Entries) / ParseSeconds;
  const double SvnRate = double(Entries) / SvnSeconds;
  char Baseline[128];
  std::snprintf(Baseline, sizeof Baseline, "svn ls --xml -R printing it %.0f entries/s", SvnRate);
  Figure("listing parse rate", Rate, "entries/s", Baseline, Rate / SvnRate);
  std::snprintf(Baseline, sizeof Baseline, "finding its lines %.0f lines/s", double(Lines) / ScanSeconds);
  Figure("listing parse vs line scan", double(Lines) / ParseSeconds, "lines/s", Baseline,
         (double(Lines) / ParseSeconds) / (double(Lines) / ScanSeconds));
  return Items.Length() > 100000 ? 0 : 1;
}
