#include "runner/SvnLogin.h"

#include <algorithm>

#include "frame/Desktop.h"
#include "frame/HostExports.h"
#include "frame/Platform.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "runner/SecretBytes.h"
#include "runner/SvnServer.h"

// Each system's kPasswordLineEnd: the line end that svn's
// --password-from-stdin reads up to (it reads one line of standard input).
#if QP_WINDOWS
#include "runner/Windows/SvnLogin.inc"
#else
#include "runner/Unix/SvnLogin.inc"
#endif

namespace qp {

namespace {

struct THeldLogin {
  std::u16string Server;
  std::u16string User;
  TSecretBytes Input;  // the password in UTF-8 with its line end: svn's standard input
};

// Allocated when the first login is held, freed by ForgetLogins, so that a
// module that never needs a login holds nothing.
std::vector<THeldLogin>* gHeld = nullptr;

TLoginScope* gScope = nullptr;  // the outermost scope alive, if any

THeldLogin* FindHeld(std::u16string_view Server) {
  if (!gHeld) return nullptr;
  for (THeldLogin& Held : *gHeld)
    if (Held.Server == Server) return &Held;
  return nullptr;
}

void Forget(std::u16string_view Server) {
  if (!gHeld) return;
  for (std::size_t i = 0; i < gHeld->size(); ++i) {
    if ((*gHeld)[i].Server == Server) {
      gHeld->erase(gHeld->begin() + std::ptrdiff_t(i));  // the block is wiped as it goes
      return;
    }
  }
}

void Hold(std::u16string_view Server, std::u16string_view User, TSecretBytes&& Input) {
  Forget(Server);
  if (!gHeld) gHeld = new std::vector<THeldLogin>();
  gHeld->push_back({std::u16string(Server), std::u16string(User), std::move(Input)});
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
  TSecretBytes Input(Units * 3 + kPasswordLineEnd.size());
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
  Input.Append(kPasswordLineEnd);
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

}  // namespace

// Reaches the outermost scope's list of cancelled servers.
class TLoginScopeAccess {
 public:
  static bool Cancelled(std::u16string_view Server) {
    for (const auto& S : gScope->FCancelled)
      if (S == Server) return true;
    return false;
  }
  static void Cancel(std::u16string_view Server) { gScope->FCancelled.emplace_back(Server); }
};

TLoginScope::TLoginScope() : FOutermost(gScope == nullptr) {
  if (FOutermost) gScope = this;
}

TLoginScope::~TLoginScope() {
  if (FOutermost) gScope = nullptr;
}

bool NeedsLogin(std::string_view ErrorOutput) {
  return ErrorOutput.find("E170001:") != std::string_view::npos ||
         ErrorOutput.find("E215004:") != std::string_view::npos;
}

bool RunWithLogin(std::u16string_view Url, const TLoginTry& Try, AnsiString& ErrorOutput, std::uint32_t& ExitCode) {
  const std::u16string Server = ServerOfUrl(Url);
  const THeldLogin* Held = Server.empty() ? nullptr : FindHeld(Server);
  bool Started = Held ? Try(LoginArguments(Held->User), Held->Input.View(), ErrorOutput, ExitCode)
                      : Try(u"", {}, ErrorOutput, ExitCode);
  if (Server.empty() || !Refused(Started, ExitCode, ErrorOutput)) return Started;

  std::u16string Offer;  // the name the prompt starts with: the one last refused
  bool Again = Held != nullptr;
  if (Held) {
    Offer = Held->User;
    Forget(Server);
  }
  TLoginScope Scope;  // this run's own, when no caller opened one
  if (TLoginScopeAccess::Cancelled(Server)) return Started;
  for (int Asked = 0; Asked < kMaxLoginPrompts; ++Asked, Again = true) {
    TPromptAnswer Answer;
    Offer.copy(Answer.User, std::min<std::size_t>(Offer.size(), QP_CREDENTIALS_MAX_USER_CHARS - 1));
    if (!desktop::PromptCredentials(Server, Answer.User, QP_CREDENTIALS_MAX_USER_CHARS, Answer.Password,
                                    QP_CREDENTIALS_MAX_PASSWORD_CHARS, Again)) {
      TLoginScopeAccess::Cancel(Server);
      return Started;
    }
    const std::u16string User(Answer.User);
    TSecretBytes Input = PasswordInput(Answer.Password);
    Started = Try(LoginArguments(User), Input.View(), ErrorOutput, ExitCode);
    if (!Refused(Started, ExitCode, ErrorOutput)) {
      // Taken by the server (whatever else went wrong): held for later runs.
      if (Started && ExitCode != kCancelledExitCode) Hold(Server, User, std::move(Input));
      return Started;
    }
    Offer = User;
  }
  // Three refusals: the user has no login that works here, and is not asked
  // again during this operation.
  TLoginScopeAccess::Cancel(Server);
  return Started;
}

bool RunProcessWithLogin(std::u16string_view Url, std::u16string_view CommandLine, std::u16string_view WorkingFolder,
                         AnsiString& Output, AnsiString& ErrorOutput, std::uint32_t& ExitCode) {
  return RunWithLogin(
      Url,
      [&](std::u16string_view LoginArguments, std::string_view Input, AnsiString& Errors, std::uint32_t& Code) {
        std::u16string Line(CommandLine);
        Line += LoginArguments;
        return RunProcess(Line, WorkingFolder, Input, Output, Errors, Code);
      },
      ErrorOutput, ExitCode);
}

void ForgetLogins() {
  delete gHeld;  // each password block is wiped as it goes
  gHeld = nullptr;
}

}  // namespace qp
