#include "conversation/ReachedUrl.h"

#include <optional>

#include "browser/ListableUrls.h"
#include "conversation/EnglishMessages.h"
#include "conversation/RedirectNotice.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnLogin.h"
#include "conversation/SvnPlace.h"
#include "conversation/SvnQuestions.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/SvnServer.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"

// Runs here that may ask go with --force-interactive: svn then writes its
// questions on standard error and reads the answers from standard input, on
// both systems (POSIX: the child has no controlling terminal; Windows: such
// a run starts without a console, runner/Windows/ChildStart.inc), each
// answer a line (SvnQuestions.h).
namespace qp {
namespace {

constexpr std::size_t kCapacity = 4096;
constexpr std::chrono::minutes kLifetime{10};
constexpr int kMaxQuestions = 3;  // certificate questions in one go; a server that keeps failing is let be

TListableUrls& Reached() {
  static TListableUrls Urls(kCapacity, kLifetime);
  return Urls;
}

// The reached places, by the place's own text: a user name in the URL, a
// final "/" or an escape spelt otherwise is the same place. The path's bytes
// go one unit each, so that no two paths share a key.
std::u16string KeyOf(const TSvnPlace& Place) {
  std::u16string Key = Place.Server();
  for (const char Byte : Place.Path()) Key += char16_t(static_cast<unsigned char>(Byte));
  return Key;
}

bool IsWebUrl(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  return Place && Place->IsWeb();
}

// Url itself answered at its own URL a moment ago. A place below one that
// did may still lead elsewhere (a server redirects any path it likes), so
// each place is asked for on its own.
bool KnownReached(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  return Place && Reached().Knows(KeyOf(*Place), TListableUrls::TClock::now());
}

// Url answers at its own URL (a run without a login showed no redirect).
void NoteReachedUrl(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (Place && Place->IsWeb()) Reached().Remember(KeyOf(*Place), TListableUrls::TClock::now());
}

std::u16string FirstLine(std::string_view Text) {
  Text = Text.substr(0, Text.find('\n'));
  if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
  return ChildTextToWide(Text);
}

// The run that asks where Url leads, with no login.
std::u16string WhereCommand(std::u16string_view Url, std::u16string_view Trust) {
  std::u16string Line = u"svn info --show-item url";
  // A certificate's failures accepted by name go only with a run that may
  // not ask; a pinned one leaves svn free to ask about another certificate
  // and for the realm.
  const bool ByFailures = Trust.find(u"--trust-server-cert-failures") != std::u16string_view::npos;
  Line += Trust;
  if (!ByFailures) Line += u" --force-interactive";
  Line += u" --no-auth-cache ";
  Line += QuoteArgument(std::u16string(Url) + u"@");
  return Line;
}

// Permanent acceptance is svn's: asked interactively, it stores the
// certificate where the user's own svn finds it. This run alone goes without
// --no-auth-cache (which would keep svn from storing it) and with no login.
void AcceptPermanently(std::u16string_view Url) {
  const std::u16string Line = u"svn info --show-item url --force-interactive " + QuoteArgument(std::u16string(Url) + u"@");
  AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  RunProcess(Line, TempFolder(), SvnAnswerLine("p"), Output, Errors, ExitCode);
}

// svn names a realm only when it may ask, and it may not ask while told to
// trust a certificate's failures. So for a place that wants a login on a
// server accepted for this session, one more run asks again and answers the
// certificate question with "accept temporarily", for this run alone, when it
// shows the failures accepted (else the realm stays unknown).
void LearnRealmBehindCertificate(std::u16string_view Url) {
  const std::u16string Line = u"svn info --show-item url --force-interactive --no-auth-cache " +
                              QuoteArgument(std::u16string(Url) + u"@");
  AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  if (!RunProcess(Line, TempFolder(), SvnAnswerLine("t"), Output, Errors, ExitCode)) return;
  const TSvnQuestions Questions = ReadSvnQuestions(Errors.View());
  if (!Questions.CertificateAsked || !Questions.LoginAsked) return;
  std::u16string Shown = u" --non-interactive --trust-server-cert-failures=";
  for (std::size_t i = 0; i < Questions.Certificate.Failures.size(); ++i)
    Shown += (i ? u"," : u"") + ChildTextToWide(Questions.Certificate.Failures[i]);
  if (Shown != TrustArguments(ServerOfUrl(Url))) return;
  NoteRealm(Url, ChildTextToWide(Questions.Realm), ChildTextToWide(Questions.OfferedUser));
}

}  // namespace

std::u16string ReachedUrl(std::u16string_view Url) {
  if (!IsWebUrl(Url) || KnownReached(Url)) return std::u16string(Url);
  TEnglishSvnMessages English;  // every run here is read by the module
  std::u16string Target(Url);  // where the next run asks
  std::u16string Accepted;     // a server whose certificate was accepted just now
  int Asked = 0;
  for (int Round = 0; Round < kMaxQuestions + 3; ++Round) {
    const std::u16string Trust = TrustArguments(ServerOfUrl(Target), Accepted);
    AnsiString Output, Errors;
    std::uint32_t ExitCode = 0;
    const bool Started = RunProcess(WhereCommand(Target, Trust), TempFolder(), {}, Output, Errors, ExitCode);
    if (!Started || ExitCode == kCancelledExitCode) return Target;
    std::u16string Moved;
    const std::string_view Rest = TakeRedirectNotices(Output.View(), Target, Moved);
    // Where svn was redirected, the URL it names last; else the URL as it
    // was given (svn's own spelling of it could drop a user name).
    std::u16string Reached = Moved.empty() ? Target : Moved;
    if (!Moved.empty() && PlainSuccess(Started, ExitCode)) {
      const std::u16string Said = FirstLine(Rest);
      if (!ServerOfUrl(Said).empty()) Reached = Said;
    }

    TSvnQuestions Questions = ReadSvnQuestions(Errors.View());
    if (!Questions.CertificateAsked && HasSvnError(Errors.View(), "E230001")) {
      // A run that could not ask: the failures from svn's error line.
      Questions.CertificateAsked = true;
      Questions.Certificate.Server = WideToUtf8(ServerOfUrl(Reached));
      Questions.Certificate.Failures = FailuresOfVerifyError(Errors.View());
    }
    if (Questions.CertificateAsked) {
      // Each run of an operation meets a server's new certificate again:
      // once the user rejected it, the operation asks no more.
      const std::u16string Shown = ServerOfUrl(ChildTextToWide(Questions.Certificate.Server));
      if (Asked++ == kMaxQuestions || AskingStoppedDuringOperation(Shown)) return Reached;
      const TCertificateAnswer Answer = AskAboutCertificate(Questions.Certificate);
      if (Answer == TCertificateAnswer::Reject) {
        StopAskingDuringOperation(Shown);
        return Reached;
      }
      if (Answer == TCertificateAnswer::Permanent) {
        AcceptPermanently(Reached);
      } else {
        // Pinned where a session folder can be named to svn, else trusted
        // by its failures. Where svn showed another certificate than the
        // one the user saw, nothing is trusted: the next run shows the one
        // served now.
        const TPinResult Pin = PinForSession(Questions.Certificate, Reached);
        if (Pin == TPinResult::NoFolder) TrustForSession(Questions.Certificate);
        if (Pin != TPinResult::Refused) Accepted = Shown;
      }
      continue;  // and ask again where it leads
    }
    // A run told to trust certain failures trusts them on every server it
    // reaches: a server that it was redirected to, and whose certificate the
    // user never saw, is asked directly, so that its certificate is shown.
    const std::u16string ReachedServer = ServerOfUrl(Reached);
    if (!Trust.empty() && ReachedServer != ServerOfUrl(Target) && ReachedServer.rfind(u"https://", 0) == 0 &&
        TrustArguments(ReachedServer).empty()) {
      Target = Reached;
      Accepted.clear();
      continue;
    }
    if (Questions.LoginAsked)
      NoteRealm(Reached, ChildTextToWide(Questions.Realm), ChildTextToWide(Questions.OfferedUser));
    else if (NeedsLogin(Errors.View()) && !TrustArguments(ReachedServer).empty() && !TrustIsPinned(ReachedServer))
      LearnRealmBehindCertificate(Reached);
    // The place answered (or asked for a login): known from now on.
    if (PlainSuccess(Started, ExitCode) || Questions.LoginAsked || NeedsLogin(Errors.View()))
      NoteReachedUrl(Reached);
    return Reached;
  }
  return Target;
}

bool KnownToAnswerAtItsOwnUrl(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  return Place && (!Place->IsWeb() || KnownReached(Url));
}

bool AnswersAtItsOwnUrl(std::u16string_view Url) {
  if (KnownToAnswerAtItsOwnUrl(Url)) return true;
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (!Place || !Place->IsWeb()) return false;
  const std::optional<TSvnPlace> Leads = TSvnPlace::FromUrl(ReachedUrl(Url));
  return Leads && *Leads == *Place && KnownReached(Url);
}

void ForgetReachedUrl(std::u16string_view Url) {
  if (const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url)) Reached().Forget(KeyOf(*Place));
}

void ForgetReachedUrls() { Reached().Clear(); }

}  // namespace qp
