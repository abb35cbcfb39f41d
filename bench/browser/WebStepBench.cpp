// A step into a folder on a web server (Apache httpd with mod_dav_svn on
// 127.0.0.1), over http and over https with a certificate accepted for the
// session, against one bare "svn ls --xml" of the same URL: the module's own
// step is one listing run, as over svnserve (the parent is known, and so is
// the place the repository answers at). Also the first open of a repository
// there, which asks where its URL leads once.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "browser/ListableUrls.h"
#include "browser/ReachedUrl.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"
#include "runner/SvnCertificate.h"
#include "support/SvnWebServer.h"

namespace {

using namespace qpbench;

constexpr int kStepEntries = 100;

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

void Report(const std::string& Name, double Value, const char* Baseline, double BaselineValue) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %.1f ms", Baseline, BaselineValue * 1e3);
  Figure(Name.c_str(), Value * 1e3, "ms", text, Value / BaselineValue);
}

}  // namespace

int main() {
  qp::PrepareCommandTexts();
  bool ok = true;
  {
    qptest::TSvnWebServer server({});
    for (int i = 0; i < kStepEntries; ++i)
      server.Alpha().WriteFile("trunk/step/entry-" + std::to_string(i) + ".txt", "entry\n");
    server.Alpha().Commit("step");
    for (const bool tls : {false, true}) {
      const std::string root = server.Main(tls) + "/open/trunk", step = root + "/step";
      std::vector<std::string> bareWords = {"svn", "ls", "--xml", "--non-interactive"};
      if (tls) {
        // As after the user's "for this session" answer.
        qp::TCertificateQuestion accepted;
        accepted.Server = server.Main(true);
        accepted.Failures = {"unknown-ca"};
        qp::TrustForSession(accepted);
        bareWords.push_back("--trust-server-cert-failures=unknown-ca");
      }
      bareWords.push_back(step);
      const char* scheme = tls ? "https" : "http";

      // First opens: the place is asked for once, then probe and listing.
      std::vector<double> first, firstBare;
      for (int i = 0; i < 7; ++i) {
        qp::ForgetReachedUrls();
        qp::ForgetListableUrls();
        first.push_back(Seconds([&] { OpenCount(PathOf(root)); }));
        firstBare.push_back(Seconds([&] { RunBare(bareWords); }));
      }
      // Steps: the parent listed, the place known.
      OpenCount(PathOf(root));
      int entries = 0;
      std::vector<double> steps, bare;
      for (int i = 0; i < 15; ++i) {
        steps.push_back(Seconds([&] { entries = OpenCount(PathOf(step)); }));
        bare.push_back(Seconds([&] { RunBare(bareWords); }));
      }
      // The server's load: the requests one step makes, against the bare run's.
      const auto requests = [&] {
        const std::string log = server.SeenLog();
        return double(std::count(log.begin(), log.end(), '\n'));
      };
      double before = requests();
      OpenCount(PathOf(step));
      const double stepRequests = requests() - before;
      before = requests();
      RunBare(bareWords);
      const double bareRequests = requests() - before;
      char baseline[64];
      std::snprintf(baseline, sizeof baseline, "bare svn ls --xml %.0f requests", bareRequests);
      Figure((std::string("requests of a step (") + scheme + ")").c_str(), stepRequests, "requests", baseline,
             stepRequests / bareRequests);
      std::printf("%s: step into %d entries %.1f ms, bare svn ls --xml %.1f ms; first open %.1f ms\n", scheme, entries,
                  Median(steps) * 1e3, Median(bare) * 1e3, Median(first) * 1e3);
      Report(std::string("step into a folder (") + scheme + ")", Median(steps), "bare svn ls --xml", Median(bare));
      Report(std::string("first open of a repository (") + scheme + ")", Median(first), "bare svn ls --xml",
             Median(firstBare));
      ok = ok && entries == kStepEntries;
    }
  }
  qp::ForgetTrustedCertificates();
  qp::ForgetReachedUrls();
  qp::ForgetListableUrls();
  qp::ReleaseCommandTexts();
  return ok ? 0 : 1;
}
