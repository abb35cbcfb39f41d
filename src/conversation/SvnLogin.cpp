#include "conversation/SvnLogin.h"

#include <algorithm>
#include <memory>

#include "frame/Desktop.h"
#include "frame/HostExports.h"
#include "frame/Platform.h"
#include "frame/SvnServer.h"
#include "runner/CommandLine.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "runner/SecretBytes.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnVersion.h"

namespace qp {
// The line end that svn's --password-from-stdin reads up to (it reads one
// line of standard input); each system's file below gives it.
static std::string_view PasswordLineEnd();
}  // namespace qp

#if QP_WINDOWS
#include "conversation/Windows/SvnLogin.inc"
#else
#include "conversation/Unix/SvnLogin.inc"
#endif

namespace qp {

namespace {

// A name, and svn's standard input for it: the password in UTF-8 with its
// line end.
struct TLogin {
  std::u16string User;
  TSecretBytes Input;
};

// The path of a URL on its server: what follows the host and port, without a
// final "/". Locations and realms are kept by it, so "svn://dave@h/r" and
// "svn://h/r" are one place.
std::u16string PathOfUrl(std::u16string_view Url) {
  const std::size_t SchemeEnd = Url.find(u"://");
  if (SchemeEnd == std::u16string_view::npos) return {};
  const std::size_t Slash = Url.find(u'/', SchemeEnd + 3);
  if (Slash == std::u16string_view::npos) return {};
  std::u16string_view Path = Url.substr(Slash);
  while (!Path.empty() && Path.back() == u'/') Path.remove_suffix(1);
  return std::u16string(Path);
}

// Path is Location or lies below it.
bool Under(std::u16string_view Path, std::u16string_view Location) {
  return Path.size() >= Location.size() && Path.substr(0, Location.size()) == Location &&
         (Path.size() == Location.size() || Path[Location.size()] == u'/');
}

// A login the server took, for the realm it was typed for.
struct THeldLogin {
  std::u16string Server;
  std::u16string Realm;                   // empty when svn named none
  std::vector<std::u16string> Locations;  // paths where it served
  TLogin Login;
};

// What svn named for a location: the realm and the name it offered.
struct TRealmAt {
  std::u16string Server, Path, Realm, Offered;
};

constexpr std::size_t kMaxLocations = 64;  // per login; the oldest makes room
constexpr std::size_t kMaxRealms = 256;

// Allocated when the first login or realm is kept, freed by ForgetLogins, so
// that a module that never needs a login holds nothing.
std::vector<THeldLogin>* gHeld = nullptr;
std::vector<TRealmAt>* gRealms = nullptr;

// The realm noted for the nearest place at or above Path; else for a place
// one step below it (a repository's folder is in the realm of what it holds:
// the probe of a parent asks there).
const TRealmAt* RealmAt(std::u16string_view Server, std::u16string_view Path) {
  const TRealmAt* Best = nullptr;
  if (!gRealms) return nullptr;
  for (const TRealmAt& R : *gRealms)
    if (R.Server == Server && Under(Path, R.Path) && (!Best || R.Path.size() > Best->Path.size())) Best = &R;
  if (Best) return Best;
  for (const TRealmAt& R : *gRealms) {
    const std::size_t Last = R.Path.rfind(u'/');
    if (R.Server == Server && Last != std::u16string::npos && std::u16string_view(R.Path).substr(0, Last) == Path)
      return &R;
  }
  return nullptr;
}

std::u16string RealmOf(std::u16string_view Server, std::u16string_view Path) {
  const TRealmAt* R = RealmAt(Server, Path);
  return R ? R->Realm : std::u16string();
}

// The login that serves Path on Server: the one held for the nearest location
// above it, else one held for the realm svn named there. A name that the URL
// gives must match.
THeldLogin* FindHeld(std::u16string_view Server, std::u16string_view Path, std::u16string_view UrlUser) {
  if (!gHeld) return nullptr;
  THeldLogin* Best = nullptr;
  std::size_t BestLength = 0;
  for (THeldLogin& Held : *gHeld) {
    if (Held.Server != Server || (!UrlUser.empty() && Held.Login.User != UrlUser)) continue;
    for (const std::u16string& Location : Held.Locations) {
      if (Under(Path, Location) && (!Best || Location.size() > BestLength)) {
        Best = &Held;
        BestLength = Location.size();
      }
    }
  }
  if (Best) return Best;
  const std::u16string Realm = RealmOf(Server, Path);
  if (Realm.empty()) return nullptr;
  for (THeldLogin& Held : *gHeld)
    if (Held.Server == Server && Held.Realm == Realm && (UrlUser.empty() || Held.Login.User == UrlUser)) return &Held;
  return nullptr;
}

bool AnyHeld(std::u16string_view Server) {
  if (!gHeld) return false;
  for (const THeldLogin& Held : *gHeld)
    if (Held.Server == Server) return true;
  return false;
}

void AddLocation(THeldLogin& Held, std::u16string_view Path) {
  for (const std::u16string& Location : Held.Locations)
    if (Location == Path) return;
  if (Held.Locations.size() >= kMaxLocations) Held.Locations.erase(Held.Locations.begin());
  Held.Locations.emplace_back(Path);
}

// The server took Login at Path: it serves there from now on, and for the
// realm svn named there, in place of what served before.
void Hold(std::u16string_view Server, std::u16string_view Path, TLogin&& Login) {
  if (!gHeld) gHeld = new std::vector<THeldLogin>();
  const std::u16string Realm = RealmOf(Server, Path);
  THeldLogin* Target = nullptr;
  for (THeldLogin& Held : *gHeld) {
    if (Held.Server != Server) continue;
    for (std::size_t i = Held.Locations.size(); i-- > 0;)
      if (Held.Locations[i] == Path) Held.Locations.erase(Held.Locations.begin() + std::ptrdiff_t(i));
    if (!Realm.empty() && Held.Realm == Realm) Target = &Held;
  }
  if (!Target) {
    gHeld->push_back({std::u16string(Server), Realm, {}, {}});
    Target = &gHeld->back();
  }
  Target->Login = std::move(Login);  // the previous password is wiped as it goes
  AddLocation(*Target, Path);
  // A login that serves nowhere any more is dropped, its password wiped.
  for (std::size_t i = gHeld->size(); i-- > 0;)
    if ((*gHeld)[i].Locations.empty()) gHeld->erase(gHeld->begin() + std::ptrdiff_t(i));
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
};

// The outermost scope's servers; made by it, freed (and wiped) when it ends.
std::vector<std::unique_ptr<TOperationServer>>* gOperation = nullptr;

TOperationServer& OperationServer(std::u16string_view Server) {
  for (auto& Entry : *gOperation)
    if (Entry->Server == Server) return *Entry;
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
  TSecretBytes Input(Units * 3 + PasswordLineEnd().size());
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
  Input.Append(PasswordLineEnd());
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
  const std::u16string Server = ServerOfUrl(Url);
  if (Server.empty()) return Try(u"", {}, ErrorOutput, ExitCode);
  const std::u16string Path = PathOfUrl(Url);
  const std::u16string UrlUser = UserOfUrl(Url);
  const std::u16string Trust = TrustArguments(Server);
  TLoginScope Scope;  // this run's own, when no caller opened one
  TOperationServer& Here = OperationServer(Server);
  const auto WithLogin = [&](const TLogin& Login) {
    return Try(Trust + LoginArguments(Login.User), Login.Input.View(), ErrorOutput, ExitCode);
  };

  // First the answer given last during this operation, else the one held.
  const bool LastFits = Here.HasLast && (UrlUser.empty() || Here.Last.User == UrlUser);
  THeldLogin* Held = LastFits ? nullptr : FindHeld(Server, Path, UrlUser);
  const TLogin* First = LastFits ? &Here.Last : Held ? &Held->Login : nullptr;
  bool Started = First ? WithLogin(*First) : Try(Trust, {}, ErrorOutput, ExitCode);
  THeldLogin* Replaced = nullptr;  // the held login refused here, once asked again
  const auto Taken = [&] {
    // Not refused, and whatever else went wrong, the server took it: held
    // for later runs here and in its realm.
    if (Started && ExitCode != kCancelledExitCode) {
      if (Here.HasLast && First == &Here.Last) {
        if (Replaced) {
          // Typed after the held login was refused here: it takes that
          // login's place, wherever it served.
          Replaced->Login = std::move(Here.Last);
          AddLocation(*Replaced, Path);
        } else {
          Hold(Server, Path, std::move(Here.Last));
        }
        Here.HasLast = false;
      } else if (Held) {
        AddLocation(*Held, Path);
      }
    }
    return Started;
  };
  if (!Refused(Started, ExitCode, ErrorOutput)) return Taken();
  if (Here.Closed) {
    // Each run of the operation that an svn too old to log in fails says so.
    if (!Here.OldClient.empty()) HintOldClient(Here.OldClient);
    return Started;
  }
  if (Ask == TLoginAsk::Never) return Started;
  const TRealmAt* Named = RealmAt(Server, Path);
  const std::u16string Realm = Named ? Named->Realm : std::u16string();
  // A probe refused with a login held for its place or, where the realm is
  // unknown, for its server finds a parent closed to the user: no prompt.
  if (Ask == TLoginAsk::UnlessHeldRefused && !Here.HasLast && (First || (Realm.empty() && AnyHeld(Server))))
    return Started;
  // An svn that cannot take the answer is not worth a prompt.
  if (std::string Version; !SvnTakesPasswordFromStdin(Version)) {
    Here.OldClient = Version;
    HintOldClient(Here.OldClient);
    Here.Closed = true;
    return Started;
  }

  // The name to offer: the URL's, else the one refused last, else svn's.
  std::u16string Offer = !UrlUser.empty() ? UrlUser : First ? First->User : Named ? Named->Offered : std::u16string();
  bool Again = First != nullptr;
  Replaced = Held;
  for (int Asked = 0; Asked < kMaxLoginPrompts; ++Asked, Again = true) {
    TPromptAnswer Answer;
    Offer.copy(Answer.User, std::min<std::size_t>(Offer.size(), QP_CREDENTIALS_MAX_USER_CHARS - 1));
    desktop::TLoginQuestion Question{Server, Realm, Again, !UrlUser.empty()};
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
  const std::u16string Server = ServerOfUrl(Url);
  if (Server.empty()) return;
  const std::u16string Path = PathOfUrl(Url);
  if (!gRealms) gRealms = new std::vector<TRealmAt>();
  for (TRealmAt& R : *gRealms) {
    if (R.Server == Server && R.Path == Path) {
      R.Realm = Realm;
      R.Offered = OfferedUser;
      return;
    }
  }
  if (gRealms->size() >= kMaxRealms) gRealms->erase(gRealms->begin());
  gRealms->push_back({Server, Path, std::u16string(Realm), std::u16string(OfferedUser)});
}

bool HoldsLoginFor(std::u16string_view Url) {
  const std::u16string Server = ServerOfUrl(Url);
  return !Server.empty() && FindHeld(Server, PathOfUrl(Url), UserOfUrl(Url)) != nullptr;
}

void UseHeldLogin(std::u16string_view Url,
                  const std::function<void(std::u16string_view LoginArguments, std::string_view Input)>& Use) {
  const std::u16string Server = ServerOfUrl(Url);
  if (Server.empty()) return Use(u"", {});
  // The certificate trusted for the server, and the login held for the place.
  const std::u16string Trust = TrustArguments(Server);
  const THeldLogin* Held = FindHeld(Server, PathOfUrl(Url), UserOfUrl(Url));
  if (Held)
    Use(Trust + LoginArguments(Held->Login.User), Held->Login.Input.View());
  else
    Use(Trust, {});
}

void ForgetLogins() {
  delete gHeld;  // each password block is wiped as it goes
  gHeld = nullptr;
  delete gRealms;
  gRealms = nullptr;
}

void WipeHeldLogins() {
  if (gHeld)
    for (THeldLogin& Held : *gHeld) Held.Login.Input.Wipe();
  if (gOperation)
    for (auto& Entry : *gOperation) Entry->Last.Input.Wipe();
}

}  // namespace qp
