// A step into a folder on a web server (Apache httpd with mod_dav_svn on
// 127.0.0.1), over http and over https with a certificate accepted for the
// session, against one bare "svn ls --xml" of the same URL: the module's own
// step is one listing run, as over svnserve (the parent is known, and so is
// the place the repository answers at). Also the first open of a repository
// there, and the first open through a proxy that holds each direction 25 ms
// (a server across a network) over https and svn:// against a bare listing
// through the same proxy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>

#include "BenchSupport.h"
#include "DelayProxy.h"
#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "conversation/ReachedUrl.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"
#include "frame/Paths.h"
#include "conversation/EnglishMessages.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnQuestions.h"
#include "frame/AnsiString.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"
#include "support/SvnWebServer.h"

namespace {

using namespace qpbench;

constexpr int kStepEntries = 100;

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

void Report(const std::string& Name, double Value, const char* Baseline, double BaselineValue) {
  char Text[128];
  std::snprintf(Text, sizeof Text, "%s %.1f ms", Baseline, BaselineValue * 1e3);
  Figure(Name.c_str(), Value * 1e3, "ms", Text, Value / BaselineValue);
}

int PortOf(const std::string& Url) { return std::stoi(Url.substr(Url.rfind(':') + 1)); }

// First opens of Url (a server behind the proxy) against bare listings of it,
// each open with nothing known or kept from the one before.
void FirstOpens(const char* Name, const std::string& Url, std::vector<std::string> BareWords, bool& Ok) {
  BareWords.push_back(Url);
  std::vector<double> Open, Bare;
  int Entries = 0;
  for (int i = 0; i < 7; ++i) {
    qp::ForgetReachedUrls();
    qp::ForgetListableUrls();
    qp::SetListingAhead(false);  // nothing kept, nothing running from the round before
    Bare.push_back(Seconds([&] { RunBare(BareWords); }));
    qp::SetListingAhead(true);
    Open.push_back(Seconds([&] { Entries = OpenCount(PathOf(Url)); }));
  }
  qp::SetListingAhead(false);
  Report(std::string("first open through a 25 ms proxy (") + Name + ")", Median(Open), "bare svn ls --xml",
         Median(Bare));
  Ok = Ok && Entries > 0;
}

// Pins the certificate that Url's server shows, as the user's "for this
// session" answer does where svn can store it: the question is read off a
// run that is told No, then svn's own "accept permanently" goes into the
// session's folder. HOME is one where svn trusts nothing by itself.
bool PinShownCertificate(const std::string& Url) {
  const std::u16string Wide = qp::Utf8ToWide(Url);
  qp::AnsiString Output, Errors;
  std::uint32_t Code = 0;
  {
    qp::TEnglishSvnMessages English;
    if (!qp::RunProcess(u"svn info --show-item url --force-interactive --no-auth-cache " + qp::QuoteArgument(Wide + u"@"),
                        qp::TempFolder(), "R\n", Output, Errors, Code))
      return false;
  }
  const qp::TSvnQuestions Shown = qp::ReadSvnQuestions(Errors.View());
  return Shown.CertificateAsked && qp::PinForSession(Shown.Certificate, Wide) == qp::TPinResult::Pinned;
}

// Over https with a certificate that svn trusts by itself (an authority file
// in its configuration, as for a server whose certificate a known authority
// signed): nothing of the session goes with the listing. Then with the
// certificate accepted for the session only, which has the open ask where
// the URL leads first. And over svn://.
void FirstOpensThroughProxy(qptest::TSvnWebServer& Server, bool& Ok) {
  namespace fs = std::filesystem;
  const fs::path Home = fs::temp_directory_path() / ("qp-webstep-home-" + std::to_string(::getpid()));
  fs::create_directories(Home / ".subversion");
  std::ofstream(Home / ".subversion" / "servers")
      << "[global]\nssl-authority-files = " << Server.Folder() << "/cert.pem\n";
  const char* Previous = std::getenv("HOME");
  const std::string Kept = Previous ? Previous : "";
  ::setenv("HOME", Home.c_str(), 1);
  {
    TDelayProxy Https(PortOf(Server.Main(true)), std::chrono::milliseconds(25));
    const std::string Url = "https://127.0.0.1:" + std::to_string(Https.Port()) + "/open/trunk";
    qp::ForgetTrustedCertificates();
    FirstOpens("https", Url, {"svn", "ls", "--xml", "--non-interactive"}, Ok);
    qp::TCertificateQuestion Accepted;
    Accepted.Server = "https://127.0.0.1:" + std::to_string(Https.Port());
    Accepted.Failures = {"unknown-ca"};
    qp::TrustForSession(Accepted);
    FirstOpens("https, certificate's failures accepted for the session", Url,
               {"svn", "ls", "--xml", "--non-interactive", "--trust-server-cert-failures=unknown-ca"}, Ok);
    qp::ForgetTrustedCertificates();
    // The certificate itself pinned for the session (the answer No where a
    // session folder can be made): svn compares it, and the open asks
    // nothing first.
    const fs::path Plain = Home.string() + "-plain";
    fs::create_directories(Plain);
    ::setenv("HOME", Plain.c_str(), 1);
    if (PinShownCertificate(Url)) {
      FirstOpens("https, certificate pinned for the session", Url,
                 {"svn", "ls", "--xml", "--non-interactive", "--trust-server-cert-failures=unknown-ca"}, Ok);
    } else {
      std::fprintf(stderr, "webstep: the certificate could not be pinned\n");
      Ok = false;
    }
    qp::ForgetTrustedCertificates();
    ::setenv("HOME", Home.c_str(), 1);
    fs::remove_all(Plain);
  }
  {
    const std::string Served = Server.Alpha().ServeUrl();
    TDelayProxy Svn(PortOf(Served), std::chrono::milliseconds(25));
    FirstOpens("svn", "svn://127.0.0.1:" + std::to_string(Svn.Port()) + "/trunk",
               {"svn", "ls", "--xml", "--non-interactive"}, Ok);
  }
  if (Previous)
    ::setenv("HOME", Kept.c_str(), 1);
  else
    ::unsetenv("HOME");
  fs::remove_all(Home);
}

}  // namespace

int main() {
  qp::PrepareCommandTexts();
  bool Ok = true;
  {
    qptest::TSvnWebServer Server({});
    for (int i = 0; i < kStepEntries; ++i)
      Server.Alpha().WriteFile("trunk/step/entry-" + std::to_string(i) + ".txt", "entry\n");
    Server.Alpha().Commit("step");
    for (const bool Tls : {false, true}) {
      const std::string Root = Server.Main(Tls) + "/open/trunk", Step = Root + "/step";
      std::vector<std::string> BareWords = {"svn", "ls", "--xml", "--non-interactive"};
      if (Tls) {
        // As after the user's "for this session" answer.
        qp::TCertificateQuestion Accepted;
        Accepted.Server = Server.Main(true);
        Accepted.Failures = {"unknown-ca"};
        qp::TrustForSession(Accepted);
        BareWords.push_back("--trust-server-cert-failures=unknown-ca");
      }
      BareWords.push_back(Step);
      const char* Scheme = Tls ? "https" : "http";

      // First opens (a certificate accepted for the session: the place is
      // asked for once, then the listing with the probe beside it), each
      // with nothing kept from the one before.
      std::vector<double> First, FirstBare;
      for (int i = 0; i < 7; ++i) {
        qp::ForgetReachedUrls();
        qp::ForgetListableUrls();
        qp::SetListingAhead(false);
        qp::SetListingAhead(true);
        First.push_back(Seconds([&] { OpenCount(PathOf(Root)); }));
        FirstBare.push_back(Seconds([&] { RunBare(BareWords); }));
      }
      // Steps: the parent listed, the place known.
      OpenCount(PathOf(Root));
      int Entries = 0;
      std::vector<double> Steps, Bare;
      for (int i = 0; i < 15; ++i) {
        Steps.push_back(Seconds([&] { Entries = OpenCount(PathOf(Step)); }));
        Bare.push_back(Seconds([&] { RunBare(BareWords); }));
      }
      // The server's load: the requests one step makes, against the bare run's.
      const auto Requests = [&] {
        const std::string Log = Server.SeenLog();
        return double(std::count(Log.begin(), Log.end(), '\n'));
      };
      double Before = Requests();
      OpenCount(PathOf(Step));
      const double StepRequests = Requests() - Before;
      Before = Requests();
      RunBare(BareWords);
      const double BareRequests = Requests() - Before;
      char Baseline[64];
      std::snprintf(Baseline, sizeof Baseline, "bare svn ls --xml %.0f requests", BareRequests);
      Figure((std::string("requests of a step (") + Scheme + ")").c_str(), StepRequests, "requests", Baseline,
             StepRequests / BareRequests);
      std::printf("%s: step into %d entries %.1f ms, bare svn ls --xml %.1f ms; first open %.1f ms\n", Scheme, Entries,
                  Median(Steps) * 1e3, Median(Bare) * 1e3, Median(First) * 1e3);
      Report(std::string("step into a folder (") + Scheme + ")", Median(Steps), "bare svn ls --xml", Median(Bare));
      Report(std::string("first open of a repository (") + Scheme + ")", Median(First), "bare svn ls --xml",
             Median(FirstBare));
      Ok = Ok && Entries == kStepEntries;
    }
    qp::ForgetTrustedCertificates();
    FirstOpensThroughProxy(Server, Ok);
  }
  qp::ForgetTrustedCertificates();
  qp::ForgetReachedUrls();
  qp::ForgetListableUrls();
  qp::ReleaseCommandTexts();
  return Ok ? 0 : 1;
}
