#include "runner/SvnLogin.h"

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
#include "runner/SvnVersion.h"

namespace qp {
// The line end that svn's --password-from-stdin reads up to (it reads one
// line of standard input); each system's file below gives it.
static std::string_view PasswordLineEnd();
}  // namespace qp

#if QP_WINDOWS
#include "runner/Windows/SvnLogin.inc"
#else
#include "runner/Unix/SvnLogin.inc"
#endif

namespace qp {

namespace {

// A name, and svn's standard input for it: the password in UTF-8 with its
// line end.
struct TLogin {
  std::u16string User;
  TSecretBytes Input;
};

struct THeldLogin {
  std::u16string Server;
  TLogin Login;
};

// Allocated when the first login is held, freed by ForgetLogins, so that a
// module that never needs a login holds nothing.
std::vector<THeldLogin>* gHeld = nullptr;

const TLogin* FindHeld(std::u16string_view Server) {
  if (!gHeld) return nullptr;
  for (const THeldLogin& Held : *gHeld)
    if (Held.Server == Server) return &Held.Login;
  return nullptr;
}

void Hold(std::u16string_view Server, TLogin&& Login) {
  if (!gHeld) gHeld = new std::vector<THeldLogin>();
  for (THeldLogin& Held : *gHeld) {
    if (Held.Server == Server) {
      Held.Login = std::move(Login);  // the previous password is wiped as it goes
      return;
    }
  }
  gHeld->push_back({std::u16string(Server), std::move(Login)});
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
  Arguments += u" --password-from-stdin";
  return Arguments;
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
  TLoginScope Scope;  // this run's own, when no caller opened one
  TOperationServer& Here = OperationServer(Server);

  // First the answer given last during this operation, else the one held.
  const TLogin* First = Here.HasLast ? &Here.Last : FindHeld(Server);
  bool Started = First ? Try(LoginArguments(First->User), First->Input.View(), ErrorOutput, ExitCode)
                       : Try(u"", {}, ErrorOutput, ExitCode);
  const auto Taken = [&] {
    // Not refused, and whatever else went wrong, the server took it: held
    // for later runs.
    if (Here.HasLast && Started && ExitCode != kCancelledExitCode) {
      Hold(Server, std::move(Here.Last));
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
  if (First && !Here.HasLast && Ask == TLoginAsk::UnlessHeldRefused) return Started;
  // An svn that cannot take the answer is not worth a prompt.
  if (std::string Version; !SvnTakesPasswordFromStdin(Version)) {
    Here.OldClient = Version.empty() ? std::string("?") : Version;
    HintOldClient(Here.OldClient);
    Here.Closed = true;
    return Started;
  }

  std::u16string Offer = First ? First->User : std::u16string();  // the name refused last
  bool Again = First != nullptr;
  for (int Asked = 0; Asked < kMaxLoginPrompts; ++Asked, Again = true) {
    TPromptAnswer Answer;
    Offer.copy(Answer.User, std::min<std::size_t>(Offer.size(), QP_CREDENTIALS_MAX_USER_CHARS - 1));
    if (!desktop::PromptCredentials(Server, Answer.User, QP_CREDENTIALS_MAX_USER_CHARS, Answer.Password,
                                    QP_CREDENTIALS_MAX_PASSWORD_CHARS, Again)) {
      Here.Closed = true;
      return Started;
    }
    Here.Last.User = Answer.User;
    Here.Last.Input = PasswordInput(Answer.Password);
    Here.HasLast = true;
    Started = Try(LoginArguments(Here.Last.User), Here.Last.Input.View(), ErrorOutput, ExitCode);
    if (!Refused(Started, ExitCode, ErrorOutput)) return Taken();
    Offer = Here.Last.User;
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

void UseHeldLogin(std::u16string_view Url,
                  const std::function<void(std::u16string_view LoginArguments, std::string_view Input)>& Use) {
  const std::u16string Server = ServerOfUrl(Url);
  const TLogin* Held = Server.empty() ? nullptr : FindHeld(Server);
  if (Held)
    Use(LoginArguments(Held->User), Held->Input.View());
  else
    Use(u"", {});
}

void ForgetLogins() {
  delete gHeld;  // each password block is wiped as it goes
  gHeld = nullptr;
}

void WipeHeldLogins() {
  if (gHeld)
    for (THeldLogin& Held : *gHeld) Held.Login.Input.Wipe();
  if (gOperation)
    for (auto& Entry : *gOperation) Entry->Last.Input.Wipe();
}

}  // namespace qp
