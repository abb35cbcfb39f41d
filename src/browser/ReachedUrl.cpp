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
constexpr int kMaxQuestions = 3;  // certificate answers in one go; a server that keeps failing is let be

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

}  // namespace

std::u16string ReachedUrl(std::u16string_view Url) {
  if (!IsWebUrl(Url) || KnownReached(Url)) return std::u16string(Url);
  std::u16string trustServer = ServerOfUrl(Url);
  for (int asked = 0; asked <= kMaxQuestions; ++asked) {
    AnsiString output, errors;
    std::uint32_t exitCode = 0;
    const bool started =
        RunProcess(WhereCommand(Url, TrustArguments(trustServer)), TempFolder(), {}, output, errors, exitCode);
    if (!started || exitCode == kCancelledExitCode) return std::u16string(Url);
    std::u16string moved;
    const std::string_view rest = TakeRedirectNotices(output.View(), Url, moved);
    std::u16string reached = moved.empty() ? std::u16string(Url) : moved;
    if (PlainSuccess(started, exitCode)) {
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
    if (questions.CertificateAsked && asked < kMaxQuestions) {
      const TCertificateAnswer answer = AskAboutCertificate(questions.Certificate);
      if (answer == TCertificateAnswer::Reject) return reached;
      if (answer == TCertificateAnswer::Permanent && SvnAsksOnItsStreams()) {
        AcceptPermanently(reached);
      } else {
        TrustForSession(questions.Certificate);
        trustServer = ServerOfUrl(Utf8ToWide(questions.Certificate.Server));
      }
      continue;  // and ask again where it leads
    }
    if (questions.LoginAsked)
      NoteRealm(reached, AnsiToWide(questions.Realm), AnsiToWide(questions.OfferedUser));
    // The place answered (or asked for a login): known from now on.
    if (PlainSuccess(started, exitCode) || questions.LoginAsked || NeedsLogin(errors.View()))
      NoteReachedUrl(reached);
    return reached;
  }
  return std::u16string(Url);
}

void NoteReachedUrl(std::u16string_view Url) {
  if (IsWebUrl(Url)) Reached().Remember(Url, TListableUrls::TClock::now());
}

void ForgetReachedUrls() { Reached().Clear(); }

}  // namespace qp
