#include "browser/ReachedUrl.h"

#include "browser/ListableUrls.h"
#include "browser/RepositoryUrl.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "frame/SvnServer.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "runner/RedirectNotice.h"
#include "runner/ShellHelpers.h"
#include "runner/SvnCertificate.h"
#include "runner/SvnLogin.h"
#include "runner/SvnQuestions.h"

namespace qp {
// True when svn, run with --force-interactive, asks on its standard error and
// reads the answers from its standard input; each system's file below says.
static bool SvnAsksOnItsStreams();
}  // namespace qp

#if QP_WINDOWS
#include "browser/Windows/ReachedUrl.inc"
#else
#include "browser/Unix/ReachedUrl.inc"
#endif

namespace qp {
namespace {

constexpr std::size_t kCapacity = 4096;
constexpr std::chrono::minutes kLifetime{10};
constexpr int kMaxQuestions = 3;  // certificate questions in one go; a server that keeps failing is let be

TListableUrls& Reached() {
  static TListableUrls urls(kCapacity, kLifetime);
  return urls;
}

bool IsWebUrl(std::u16string_view Url) {
  const std::u16string Server = ServerOfUrl(Url);
  return Server.rfind(u"http://", 0) == 0 || Server.rfind(u"https://", 0) == 0;
}

// Url or a place above it on the same server answered at its own URL.
bool KnownReached(std::u16string_view Url) {
  const auto now = TListableUrls::TClock::now();
  const std::size_t rootEnd = Url.find(u"://");
  std::u16string place(Url);
  for (;;) {
    if (Reached().Knows(place, now)) return true;
    std::u16string parent = ParentUrl(place);
    if (parent.size() >= place.size() || parent.size() <= rootEnd + 3) return false;
    place = std::move(parent);
  }
}

std::u16string FirstLine(std::string_view Text) {
  Text = Text.substr(0, Text.find('\n'));
  if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
  return AnsiToWide(Text);
}

// The run that asks where Url leads, with no login.
std::u16string WhereCommand(std::u16string_view Url, std::u16string_view Trust) {
  std::u16string line = u"svn info --show-item url";
  if (!Trust.empty())
    line += Trust;  // non-interactive, with the failures accepted
  else
    line += SvnAsksOnItsStreams() ? u" --force-interactive" : u" --non-interactive";
  line += u" --no-auth-cache ";
  line += QuoteArgument(std::u16string(Url) + u"@");
  return line;
}

// Permanent acceptance is svn's: asked interactively, it stores the
// certificate where the user's own svn finds it. This run alone goes without
// --no-auth-cache (which would keep svn from storing it) and with no login.
void AcceptPermanently(std::u16string_view Url) {
  const std::u16string line = u"svn info --show-item url --force-interactive " + QuoteArgument(std::u16string(Url) + u"@");
  AnsiString output, errors;
  std::uint32_t exitCode = 0;
  RunProcess(line, TempFolder(), "p\n", output, errors, exitCode);
}

// svn names a realm only when it may ask, and it may not ask while told to
// trust a certificate's failures. So for a place that wants a login on a
// server accepted for this session, one more run asks again and answers the
// certificate question with "accept temporarily", for this run alone, when it
// shows the failures accepted (else the realm stays unknown).
void LearnRealmBehindCertificate(std::u16string_view Url) {
  if (!SvnAsksOnItsStreams()) return;
  const std::u16string line = u"svn info --show-item url --force-interactive --no-auth-cache " +
                              QuoteArgument(std::u16string(Url) + u"@");
  AnsiString output, errors;
  std::uint32_t exitCode = 0;
  if (!RunProcess(line, TempFolder(), "t\n", output, errors, exitCode)) return;
  const TSvnQuestions questions = ReadSvnQuestions(errors.View());
  if (!questions.CertificateAsked || !questions.LoginAsked) return;
  std::u16string shown = u" --non-interactive --trust-server-cert-failures=";
  for (std::size_t i = 0; i < questions.Certificate.Failures.size(); ++i)
    shown += (i ? u"," : u"") + Utf8ToWide(questions.Certificate.Failures[i]);
  if (shown != TrustArguments(ServerOfUrl(Url))) return;
  NoteRealm(Url, AnsiToWide(questions.Realm), AnsiToWide(questions.OfferedUser));
}

}  // namespace

std::u16string ReachedUrl(std::u16string_view Url) {
  if (!IsWebUrl(Url) || KnownReached(Url)) return std::u16string(Url);
  std::u16string target(Url);  // where the next run asks
  std::u16string accepted;     // a server whose certificate was accepted just now
  int asked = 0;
  for (int round = 0; round < kMaxQuestions + 3; ++round) {
    const std::u16string trust = TrustArguments(ServerOfUrl(target), accepted);
    AnsiString output, errors;
    std::uint32_t exitCode = 0;
    const bool started = RunProcess(WhereCommand(target, trust), TempFolder(), {}, output, errors, exitCode);
    if (!started || exitCode == kCancelledExitCode) return target;
    std::u16string moved;
    const std::string_view rest = TakeRedirectNotices(output.View(), target, moved);
    // Where svn was redirected, the URL it names last; else the URL as it
    // was given (svn's own spelling of it could drop a user name).
    std::u16string reached = moved.empty() ? target : moved;
    if (!moved.empty() && PlainSuccess(started, exitCode)) {
      const std::u16string said = FirstLine(rest);
      if (!ServerOfUrl(said).empty()) reached = said;
    }

    TSvnQuestions questions = ReadSvnQuestions(errors.View());
    if (!questions.CertificateAsked && HasSvnError(errors.View(), "E230001")) {
      // A run that could not ask: the failures from svn's error line.
      questions.CertificateAsked = true;
      questions.Certificate.Server = WideToUtf8(ServerOfUrl(reached));
      questions.Certificate.Failures = FailuresOfVerifyError(errors.View());
    }
    if (questions.CertificateAsked) {
      if (asked++ == kMaxQuestions) return reached;
      const TCertificateAnswer answer = AskAboutCertificate(questions.Certificate);
      if (answer == TCertificateAnswer::Reject) return reached;
      if (answer == TCertificateAnswer::Permanent && SvnAsksOnItsStreams()) {
        AcceptPermanently(reached);
      } else {
        TrustForSession(questions.Certificate);
        accepted = ServerOfUrl(Utf8ToWide(questions.Certificate.Server));
      }
      continue;  // and ask again where it leads
    }
    // A run told to trust certain failures trusts them on every server it
    // reaches: a server that it was redirected to, and whose certificate the
    // user never saw, is asked directly, so that its certificate is shown.
    const std::u16string reachedServer = ServerOfUrl(reached);
    if (!trust.empty() && reachedServer != ServerOfUrl(target) && reachedServer.rfind(u"https://", 0) == 0 &&
        TrustArguments(reachedServer).empty()) {
      target = reached;
      accepted.clear();
      continue;
    }
    if (questions.LoginAsked)
      NoteRealm(reached, AnsiToWide(questions.Realm), AnsiToWide(questions.OfferedUser));
    else if (NeedsLogin(errors.View()) && !TrustArguments(reachedServer).empty())
      LearnRealmBehindCertificate(reached);
    // The place answered (or asked for a login): known from now on.
    if (PlainSuccess(started, exitCode) || questions.LoginAsked || NeedsLogin(errors.View()))
      NoteReachedUrl(reached);
    return reached;
  }
  return target;
}

void NoteReachedUrl(std::u16string_view Url) {
  if (IsWebUrl(Url)) Reached().Remember(Url, TListableUrls::TClock::now());
}

void ForgetReachedUrls() { Reached().Clear(); }

}  // namespace qp
