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
  const std::string repo = EnsureRepository();
  const std::u16string line =
      u"svn ls --xml -R " + qp::QuoteArgument(qp::Utf8ToWide(FileUrl(repo, "tree")));
  qp::AnsiString listing, errors;
  std::uint32_t exitCode = 1;
  const double svnSeconds = Median(3, [&] { qp::RunProcess(line, qp::TempFolder(), {}, listing, errors, exitCode); });
  if (exitCode != 0 || listing.Length() == 0) {
    std::fprintf(stderr, "svn ls --xml -R failed\n");
    return 1;
  }
  const std::string_view text = listing.View();
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';

  qp::TFileArray items;
  const double parseSeconds = Median(5, [&] {
    std::vector<qp::TXmlListing> lists;
    if (qp::ParseListingXml(text, lists) && lists.size() == 1) items = lists.front().Items;
  });
  const std::size_t entries = std::size_t(items.Length());
  // The least any parser must do: find each line.
  std::size_t found = 0;
  const double scanSeconds = Median(5, [&] {
    std::string_view rest = text;
    found = 0;
    while (!rest.empty()) {
      const void* feed = std::memchr(rest.data(), '\n', rest.size());
      const std::size_t n = feed ? std::size_t(static_cast<const char*>(feed) - rest.data()) + 1 : rest.size();
      found += n > 0;
      rest.remove_prefix(n);
    }
  });
  std::printf("%zu lines, %zu bytes, %zu entries parsed; svn %.3f s, parse %.3f s, scan %.4f s (%zu)\n", lines,
              text.size(), entries, svnSeconds, parseSeconds, scanSeconds, found);
  const double rate = double(entries) / parseSeconds;
  const double svnRate = double(entries) / svnSeconds;
  char baseline[128];
  std::snprintf(baseline, sizeof baseline, "svn ls --xml -R printing it %.0f entries/s", svnRate);
  Figure("listing parse rate", rate, "entries/s", baseline, rate / svnRate);
  std::snprintf(baseline, sizeof baseline, "finding its lines %.0f lines/s", double(lines) / scanSeconds);
  Figure("listing parse vs line scan", double(lines) / parseSeconds, "lines/s", baseline,
         (double(lines) / parseSeconds) / (double(lines) / scanSeconds));
  return items.Length() > 100000 ? 0 : 1;
}
