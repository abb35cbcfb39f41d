#include "conversation/SvnLogin.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "frame/Desktop.h"
#include "frame/HostExports.h"
#include "frame/Platform.h"
#include "frame/SvnServer.h"
#include "conversation/ReachedUrl.h"
#include "conversation/SvnPlace.h"
#include "runner/CommandLine.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "runner/SecretBytes.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnQuestions.h"
#include "conversation/SvnVersion.h"

namespace qp {

namespace {

// A name, and svn's standard input for it: the password in UTF-8 with its
// line end.
struct TLogin {
  std::u16string User;
  TSecretBytes Input;
};

// A login the server took, for the realm it was typed for.
struct THeldLogin {
  std::u16string Realm;           // svn's name for it where it worked; empty when none was known
  std::vector<TSvnPlace> Places;  // where svn exited 0 with it: it serves there and below
  TLogin Login;
};

// What svn named for a place: the realm and the name it offered.
struct TRealmAt {
  TSvnPlace Place;
  std::u16string Realm, Offered;
};

constexpr std::size_t kMaxPlaces = 64;  // per login; the oldest makes room
constexpr std::size_t kMaxRealms = 256;

// Allocated when the first login or realm is kept, freed by ForgetLogins, so
// that a module that never needs a login holds nothing.
std::vector<THeldLogin>* gHeld = nullptr;
std::vector<TRealmAt>* gRealms = nullptr;

// The realm svn named for the nearest place at or above Place.
const TRealmAt* KnownRealm(const TSvnPlace& Place) {
  const TRealmAt* Best = nullptr;
  if (!gRealms) return nullptr;
  for (const TRealmAt& R : *gRealms)
    if (Place.IsAtOrBelow(R.Place) && (!Best || R.Place.Path().size() > Best->Place.Path().size())) Best = &R;
  return Best;
}

std::u16string KnownRealmName(const TSvnPlace& Place) {
  const TRealmAt* R = KnownRealm(Place);
  return R ? R->Realm : std::u16string();
}

// For the prompt's words only, never to choose a login: the known realm,
// else one named a step below (a repository's folder is in the realm of what
// it holds: the probe of a parent asks there).
const TRealmAt* GuessedRealm(const TSvnPlace& Place) {
  if (const TRealmAt* Known = KnownRealm(Place)) return Known;
  if (!gRealms) return nullptr;
  for (const TRealmAt& R : *gRealms) {
    const std::size_t Last = R.Place.Path().rfind('/');
    if (R.Place.SameServer(Place) && Last != std::string::npos && R.Place.Path().substr(0, Last) == Place.Path())
      return &R;
  }
  return nullptr;
}

// A login of one realm never serves a place known to be of another.
bool SameRealm(std::u16string_view Realm, const TSvnPlace& Place) {
  const std::u16string Known = KnownRealmName(Place);
  return Known.empty() || Known == Realm;
}

// The login that serves Place: the one that worked at the nearest place at
// or above it (the latest of equals), when its realm is that of Place. A
// name that the URL gives must match.
THeldLogin* FindHeld(const TSvnPlace& Place, std::u16string_view UrlUser) {
  if (!gHeld) return nullptr;
  THeldLogin* Best = nullptr;
  std::size_t BestLength = 0;
  for (THeldLogin& Held : *gHeld) {
    if (!UrlUser.empty() && Held.Login.User != UrlUser) continue;
    for (const TSvnPlace& At : Held.Places) {
      if (Place.IsAtOrBelow(At) && (!Best || At.Path().size() >= BestLength)) {
        Best = &Held;
        BestLength = At.Path().size();
      }
    }
  }
  return Best && SameRealm(Best->Realm, Place) ? Best : nullptr;
}

bool AnyHeld(const TSvnPlace& Place) {
  if (!gHeld) return false;
  for (const THeldLogin& Held : *gHeld)
    if (!Held.Places.empty() && Held.Places.front().SameServer(Place)) return true;
  return false;
}

// svn exited 0 with Login at Place: the login serves there from now on. It
// takes the place of a held login only when that one is of the same server
// and realm, and either of the same name (a password changed) or Refused,
// the login that served Place and was refused there; a login of another
// realm is held beside it. The place itself belongs to the login that worked
// there last.
void Hold(const TSvnPlace& Place, TLogin&& Login, const THeldLogin* Refused) {
  if (!gHeld) gHeld = new std::vector<THeldLogin>();
  const std::u16string Realm = KnownRealmName(Place);
  THeldLogin* Target = nullptr;
  for (THeldLogin& Held : *gHeld) {
    const bool SameServerAndRealm =
        !Held.Places.empty() && Held.Places.front().SameServer(Place) && Held.Realm == Realm;
    if (SameServerAndRealm && (&Held == Refused || (!Realm.empty() && Held.Login.User == Login.User)))
      Target = &Held;
    for (std::size_t i = Held.Places.size(); i-- > 0;)
      if (Held.Places[i] == Place) Held.Places.erase(Held.Places.begin() + std::ptrdiff_t(i));
  }
  if (!Target) {
    gHeld->push_back({Realm, {}, {}});
    Target = &gHeld->back();
  }
  Target->Login = std::move(Login);  // the previous password is wiped as it goes
  if (Target->Places.size() >= kMaxPlaces) Target->Places.erase(Target->Places.begin());
  Target->Places.push_back(Place);
  // A login that serves nowhere any more is dropped, its password wiped.
  for (std::size_t i = gHeld->size(); i-- > 0;)
    if ((*gHeld)[i].Places.empty()) gHeld->erase(gHeld->begin() + std::ptrdiff_t(i));
}

// What the operation under way knows of a server: whether it stopped asking,
// and the answer given last during it, which later runs of the operation try
// first even when it was refused (svnserve refuses a login that it took with
// the same error when a path is closed to that user).
struct TOperationServer {
  std::u16string Server;
  bool Closed = false;
  std::string OldClient;  // the version of an svn too old to log in, when that closed it
  bool HasLast = false;
  TLogin Last;
  std::optional<TSvnPlace> LastAt;  // where it was typed
  std::u16string LastRealm;         // the realm known there, if any
};

// The answer typed during the operation serves the place it was typed for
// and below it, and places known to be of the realm it was typed for.
bool LastServes(const TOperationServer& Here, const TSvnPlace& Place, std::u16string_view UrlUser) {
  if (!Here.HasLast || !Here.LastAt || (!UrlUser.empty() && Here.Last.User != UrlUser)) return false;
  if (!SameRealm(Here.LastRealm, Place)) return false;
  return Place.IsAtOrBelow(*Here.LastAt) || (!Here.LastRealm.empty() && KnownRealmName(Place) == Here.LastRealm);
}

// The outermost scope's servers; made by it, freed (and wiped) when it ends.
std::vector<std::unique_ptr<TOperationServer>>* gOperation = nullptr;

// A probe refused with a login held for its place (LoginWent) or, where the
// realm is unknown, for its server finds a parent closed to the user: no
// prompt. Other runs ask.
bool ProbeAsks(TLoginAsk Ask, const TOperationServer& Here, const TSvnPlace& Place, bool LoginWent) {
  if (Ask != TLoginAsk::UnlessHeldRefused || Here.HasLast) return true;
  return !LoginWent && !(KnownRealmName(Place).empty() && AnyHeld(Place));
}

// The operation's entry for Server; null when none was made yet or no
// operation is under way.
TOperationServer* FindOperationServer(std::u16string_view Server) {
  if (gOperation)
    for (auto& Entry : *gOperation)
      if (Entry->Server == Server) return Entry.get();
  return nullptr;
}

TOperationServer& OperationServer(std::u16string_view Server) {
  if (TOperationServer* Found = FindOperationServer(Server)) return *Found;
  gOperation->push_back(std::make_unique<TOperationServer>());
  gOperation->back()->Server = Server;
  return *gOperation->back();
}

// The prompt's answer buffers, on the stack for one prompt and wiped on every
// way out.
struct TPromptAnswer {
  WideChar User[QP_CREDENTIALS_MAX_USER_CHARS];
  WideChar Password[QP_CREDENTIALS_MAX_PASSWORD_CHARS];
  TPromptAnswer() { WipeMemory(this, sizeof *this); }
  ~TPromptAnswer() { WipeMemory(this, sizeof *this); }
  TPromptAnswer(const TPromptAnswer&) = delete;
  TPromptAnswer& operator=(const TPromptAnswer&) = delete;
};

// The password as svn reads it from standard input: UTF-8 (the client's own
// encoding for what it sends) followed by the line end. An unpaired surrogate
// becomes U+FFFD.
TSecretBytes PasswordInput(const WideChar* Password) {
  std::size_t Units = 0;
  while (Units + 1 < QP_CREDENTIALS_MAX_PASSWORD_CHARS && Password[Units]) ++Units;
  TSecretBytes Input(Units * 3 + SvnInputLineEnd().size());
  for (std::size_t i = 0; i < Units; ++i) {
    std::uint32_t C = Password[i];
    if (C >= 0xD800 && C < 0xDC00 && i + 1 < Units && Password[i + 1] >= 0xDC00 && Password[i + 1] < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Password[++i] - 0xDC00u);
    } else if (C >= 0xD800 && C < 0xE000) {
      C = 0xFFFD;
    }
    char Bytes[4];
    std::size_t N;
    if (C < 0x80) {
      Bytes[0] = char(C), N = 1;
    } else if (C < 0x800) {
      Bytes[0] = char(0xC0 | (C >> 6)), Bytes[1] = char(0x80 | (C & 0x3F)), N = 2;
    } else if (C < 0x10000) {
      Bytes[0] = char(0xE0 | (C >> 12)), Bytes[1] = char(0x80 | ((C >> 6) & 0x3F)),
      Bytes[2] = char(0x80 | (C & 0x3F)), N = 3;
    } else {
      Bytes[0] = char(0xF0 | (C >> 18)), Bytes[1] = char(0x80 | ((C >> 12) & 0x3F)),
      Bytes[2] = char(0x80 | ((C >> 6) & 0x3F)), Bytes[3] = char(0x80 | (C & 0x3F)), N = 4;
    }
    Input.Append(std::string_view(Bytes, N));  // a pair's 4 bytes fit in its two units' 6
    WipeMemory(Bytes, sizeof Bytes);
  }
  Input.Append(SvnInputLineEnd());
  return Input;
}

std::u16string LoginArguments(std::u16string_view User) {
  std::u16string Arguments = u" --username ";
  Arguments += QuoteArgument(User);
  // svn keeps nothing of what was typed: no password, no name in its cache.
  Arguments += u" --password-from-stdin --no-auth-cache";
  return Arguments;
}

bool HasLineBreak(const WideChar* Password) {
  for (std::size_t i = 0; i < QP_CREDENTIALS_MAX_PASSWORD_CHARS && Password[i]; ++i)
    if (Password[i] == u'\r' || Password[i] == u'\n') return true;
  return false;
}

bool Refused(bool Started, std::uint32_t ExitCode, const AnsiString& ErrorOutput) {
  return Started && ExitCode != 0 && ExitCode != kCancelledExitCode && NeedsLogin(ErrorOutput.View());
}

// The run just made failed for want of a login that this svn cannot take.
void HintOldClient(const std::string& Version) {
  HintNextFailure(TFailureCause::SvnTooOld, "svn --version --quiet: " + Version);
}

}  // namespace

TLoginScope::TLoginScope() : FOutermost(gOperation == nullptr) {
  if (FOutermost) gOperation = new std::vector<std::unique_ptr<TOperationServer>>();
}

TLoginScope::~TLoginScope() {
  if (!FOutermost) return;
  delete gOperation;
  gOperation = nullptr;
}

bool RunWithLogin(std::u16string_view Url, const TLoginTry& Try, AnsiString& ErrorOutput, std::uint32_t& ExitCode,
                  TLoginAsk Ask) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (!Place) return Try(u"", {}, ErrorOutput, ExitCode);
  const std::u16string UrlUser = UserOfUrl(Url);
  std::u16string Trust = TrustArguments(*Place);
  TLoginScope Scope;  // this run's own, when no caller opened one
  const std::u16string Server = Place->Server();
  TOperationServer& Here = OperationServer(Server);
  const auto WithLogin = [&](const TLogin& Login) {
    return Try(Trust + LoginArguments(Login.User), Login.Input.View(), ErrorOutput, ExitCode);
  };
  // A login goes only where svn is not sent on to another server: asked
  // once, when a login is about to go (it may cost the run that finds out).
  std::optional<bool> Leads;
  const auto MayLogIn = [&] {
    if (!Leads) Leads = AnswersAtItsOwnUrl(Url);
    return *Leads;
  };

  // First the answer given last during this operation, else the one held.
  const bool LastFits = LastServes(Here, *Place, UrlUser);
  THeldLogin* Held = LastFits ? nullptr : FindHeld(*Place, UrlUser);
  const TLogin* First = LastFits ? &Here.Last : Held ? &Held->Login : nullptr;
  if (First && !MayLogIn()) return Try(Trust, {}, ErrorOutput, ExitCode);
  bool Started = First ? WithLogin(*First) : Try(Trust, {}, ErrorOutput, ExitCode);
  // The server showed another certificate than the one pinned for the
  // session: svn refused it before it sent anything. The user is asked about
  // the new one (where the URL leads is asked again), and the run is made
  // once more when it is accepted.
  if (Started && !Here.Closed && TrustIsPinned(Server) && HasSvnError(ErrorOutput.View(), "E230001")) {
    ForgetReachedUrl(Url);
    Leads.reset();
    if (!MayLogIn()) return Started;
    Trust = TrustArguments(*Place);
    Started = First ? WithLogin(*First) : Try(Trust, {}, ErrorOutput, ExitCode);
  }
  const auto Taken = [&] {
    // Only a run that svn ended with 0 shows that the login works here; an
    // answer typed during the operation is held from then on.
    if (PlainSuccess(Started, ExitCode) && Here.HasLast && First == &Here.Last) {
      Hold(*Place, std::move(Here.Last), Held);
      Here.HasLast = false;
    }
    return Started;
  };
  if (!Refused(Started, ExitCode, ErrorOutput)) return Taken();
  if (Here.Closed) {
    // Each run of the operation that an svn too old to log in fails says so.
    if (!Here.OldClient.empty()) HintOldClient(Here.OldClient);
    return Started;
  }
  if (Ask == TLoginAsk::Never || !MayLogIn()) return Started;
  const std::u16string Realm = KnownRealmName(*Place);
  if (!ProbeAsks(Ask, Here, *Place, First != nullptr)) return Started;
  // An svn that cannot take the answer is not worth a prompt.
  if (std::string Version; !SvnTakesPasswordFromStdin(Version)) {
    Here.OldClient = Version;
    HintOldClient(Here.OldClient);
    Here.Closed = true;
    return Started;
  }

  // The name to offer: the URL's, else the one refused last, else svn's.
  const TRealmAt* Named = GuessedRealm(*Place);
  std::u16string Offer = !UrlUser.empty() ? UrlUser : First ? First->User : Named ? Named->Offered : std::u16string();
  bool Again = First != nullptr;
  for (int Asked = 0; Asked < kMaxLoginPrompts; ++Asked, Again = true) {
    TPromptAnswer Answer;
    Offer.copy(Answer.User, std::min<std::size_t>(Offer.size(), QP_CREDENTIALS_MAX_USER_CHARS - 1));
    const std::u16string Words = Named ? Named->Realm : std::u16string();
    desktop::TLoginQuestion Question{Server, Words, Again, !UrlUser.empty()};
    if (!desktop::PromptCredentials(Question, Answer.User, QP_CREDENTIALS_MAX_USER_CHARS, Answer.Password,
                                    QP_CREDENTIALS_MAX_PASSWORD_CHARS)) {
      Here.Closed = true;
      return Started;
    }
    Here.Last.User = UrlUser.empty() ? std::u16string(Answer.User) : UrlUser;
    Offer = Here.Last.User;
    // svn reads the password up to its first line end: one that holds a line
    // break would log in with a part of it. Refused here, asked again.
    if (HasLineBreak(Answer.Password)) continue;
    Here.Last.Input = PasswordInput(Answer.Password);
    Here.HasLast = true;
    Here.LastAt = *Place;
    Here.LastRealm = Realm;
    First = &Here.Last;
    Started = WithLogin(Here.Last);
    if (!Refused(Started, ExitCode, ErrorOutput)) return Taken();
  }
  // Three refusals: the user has no login that works here, and is not asked
  // again during this operation.
  Here.Closed = true;
  return Started;
}

bool RunProcessWithLogin(std::u16string_view Url, std::u16string_view CommandLine, std::u16string_view WorkingFolder,
                         AnsiString& Output, AnsiString& ErrorOutput, std::uint32_t& ExitCode, TLoginAsk Ask) {
  return RunWithLogin(
      Url,
      [&](std::u16string_view LoginArguments, std::string_view Input, AnsiString& Errors, std::uint32_t& Code) {
        std::u16string Line(CommandLine);
        Line += LoginArguments;
        return RunProcess(Line, WorkingFolder, Input, Output, Errors, Code);
      },
      ErrorOutput, ExitCode, Ask);
}

void NoteRealm(std::u16string_view Url, std::u16string_view Realm, std::u16string_view OfferedUser) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (!Place) return;
  if (!gRealms) gRealms = new std::vector<TRealmAt>();
  for (TRealmAt& R : *gRealms) {
    if (R.Place == *Place) {
      R.Realm = Realm;
      R.Offered = OfferedUser;
      return;
    }
  }
  if (gRealms->size() >= kMaxRealms) gRealms->erase(gRealms->begin());
  gRealms->push_back({*Place, std::u16string(Realm), std::u16string(OfferedUser)});
}

void StopAskingDuringOperation(std::u16string_view Server) {
  if (gOperation) OperationServer(Server).Closed = true;
}

bool AskingStoppedDuringOperation(std::u16string_view Server) {
  const TOperationServer* Here = FindOperationServer(Server);
  return Here && Here->Closed;
}

void UseHeldLogin(const std::vector<std::u16string>& Urls,
                  const std::function<void(std::u16string_view LoginArguments, std::string_view Input)>& Use) {
  const std::optional<TSvnPlace> First = Urls.empty() ? std::nullopt : TSvnPlace::FromUrl(Urls.front());
  if (!First) return Use(u"", {});
  // The certificate trusted for the server, and a login only when one held
  // login serves every place of the run and each place is known to answer at
  // its own URL: a background run never asks where a URL leads.
  const std::u16string Trust = TrustArguments(*First);
  const THeldLogin* Held = FindHeld(*First, UserOfUrl(Urls.front()));
  if (!Held) return Use(Trust, {});
  for (const std::u16string& Url : Urls) {
    const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
    // A place that wants the login but may not have it would only be
    // refused: no run.
    if (!Place || !Place->SameServer(*First) || FindHeld(*Place, UserOfUrl(Url)) != Held ||
        !KnownToAnswerAtItsOwnUrl(Url))
      return;
  }
  Use(Trust + LoginArguments(Held->Login.User), Held->Login.Input.View());
}

bool HoldsLoginFor(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (!Place) return false;
  const std::u16string UrlUser = UserOfUrl(Url);
  const TOperationServer* Here = FindOperationServer(Place->Server());
  return (Here && LastServes(*Here, *Place, UrlUser)) || FindHeld(*Place, UrlUser) != nullptr;
}

bool WouldAskForLogin(std::u16string_view Url, TLoginAsk Ask) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (!Place || Ask == TLoginAsk::Never) return false;
  TLoginScope Scope;  // the operation's servers, when no caller opened a scope
  const TOperationServer& Here = OperationServer(Place->Server());
  // As a run refused there: no prompt where svn is sent on (asked now when
  // not known, which also learns the realm of the place).
  if (Here.Closed || !AnswersAtItsOwnUrl(Url)) return false;
  const std::u16string UrlUser = UserOfUrl(Url);
  return ProbeAsks(Ask, Here, *Place, LastServes(Here, *Place, UrlUser) || FindHeld(*Place, UrlUser));
}

void ForgetLogins() {
  delete gHeld;  // each password block is wiped as it goes
  gHeld = nullptr;
  delete gRealms;
  gRealms = nullptr;
}

}  // namespace qp
