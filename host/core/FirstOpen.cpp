#include "host/core/FirstOpen.h"

#include <cctype>

#include "frame/CodePage.h"
#include "frame/SvnServer.h"
#include "frame/UrlEscapes.h"
#include "host/core/Cancel.h"
#include "host/core/CommandError.h"
#include "host/core/HostOs.h"
#include "host/core/LocalRepository.h"
#include "host/core/PathRecord.h"
#include "host/core/Words.h"

namespace qp::host {

namespace {

constexpr char kGoToRepository[] = "SVNToRepository";

// Removes a temporary folder with everything in it when it goes out of scope.
struct TRemoveTree {
  std::string Folder;
  ~TRemoveTree() { os::RemoveTree(Folder); }
};

// What svn said on standard error, its lines joined into one, in UTF-8
// (svn writes in its console code page).
std::string SvnWords(const std::string& ErrorFile) {
  std::string Bytes;
  os::ReadFile(ErrorFile, Bytes);
  return JoinedLines(WideToUtf8(ChildTextToWide(Bytes)));
}

// What the first empty checkout found the server to want: nothing, a login,
// a certificate accepted, or a tunnel (ssh) that could not log in without
// asking, which the module's box explains.
enum class TWants { Nothing, Login, Certificate, Tunnel };

// The URL that svn's "E170013" line names: where svn stood, after any
// redirect, when the server there asked for a login. Found by its "://",
// so the quotes of any language do; empty when no such line names one.
std::string UrlOfConnectError(const std::string& Raw) {
  const std::size_t Line = Raw.rfind("svn: E170013:");
  if (Line == std::string::npos) return {};
  const std::size_t End = Raw.find('\n', Line);
  const std::string Text = Raw.substr(Line, End == std::string::npos ? std::string::npos : End - Line);
  const std::size_t Mark = Text.find("://");
  if (Mark == std::string::npos) return {};
  std::size_t Begin = Mark;
  while (Begin > 0 && (std::isalnum(static_cast<unsigned char>(Text[Begin - 1])) || Text[Begin - 1] == '+')) --Begin;
  std::size_t Stop = Mark + 3;
  while (Stop < Text.size() && Text[Stop] > ' ' && Text[Stop] < 0x7F && Text[Stop] != '\'' && Text[Stop] != '"')
    ++Stop;
  return Text.substr(Begin, Stop - Begin);
}

// svn+NAME://: svn reaches the server through a tunnel program (ssh).
bool IsTunnelUrl(const std::string& Url) {
  std::string Scheme = Url.substr(0, 4);
  for (char& C : Scheme) C = C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
  return Scheme == "svn+";
}

// One empty checkout of Url into Copy, with Login when one is given (its
// password on svn's standard input, never on its command line or in a file).
// svn's error lines go to Errors.
os::TChildEnd RunCheckOut(const std::string& Url, const std::string& Temp, const std::string& Copy,
                          const TLogin* Login, const std::string& Errors) {
  // The URL goes to svn in ASCII, as the module's URLs do, with a final "@"
  // so that an "@" in its last segment is read as part of the name, not as a
  // peg revision. svn takes the folder (Copy) as written.
  std::vector<std::string> Words = {"svn", "checkout", "--non-interactive", "--depth", "empty", "--quiet",
                                    WideToUtf8(UrlForCommandLine(Utf8ToWide(Url))) + "@", Copy};
  std::string Input;
  if (Login) {
    Words.insert(Words.begin() + 2, {"--username", Login->User, "--password-from-stdin", "--no-auth-cache"});
    Input.assign(Login->Password.View());
  }
  os::TChildEnd End = os::RunChild(Words, Temp, Input, Errors, CancelRequested);
  WipeString(Input);
  if (End.Cancelled) FailCancelled();
  return End;
}

[[noreturn]] void FailCheckOut(const std::string& Url, const std::string& Errors) {
  const std::string Said = SvnWords(Errors);
  Fail("cannot open " + Url + (Said.empty() ? std::string(": svn could not run") : ": " + Said));
}

// The empty checkout, with no login. A server that wants one, or whose
// certificate svn does not trust, or a tunnel that could not log in, is said
// instead: the module, opening the URL through its factory, asks the user
// itself (its prompt names what it knows of the realm, and its box says in
// Japanese why an open failed). LoginUrl: where svn stood when a server
// asked for a login (after a redirect, another server's URL).
TWants CheckOut(const std::string& Url, const std::string& Temp, const std::string& Copy, std::string& LoginUrl) {
  const std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  if (RunCheckOut(Url, Temp, Copy, nullptr, Errors).ExitCode == 0) return TWants::Nothing;
  std::string Raw;
  os::ReadFile(Errors, Raw);  // svn's error lines as they stand: only a line's start counts
  if (HasSvnError(Raw, "E230001")) return TWants::Certificate;
  if (IsTunnelUrl(Url) && HasSvnError(Raw, "E210002")) return TWants::Tunnel;
  if (NeedsLogin(Raw)) {
    LoginUrl = UrlOfConnectError(Raw);
    return TWants::Login;
  }
  FailCheckOut(Url, Errors);
}

constexpr int kLoginAttempts = 3;

// The empty checkout with a login from the host's own prompt, at most three
// times: the way in where no scratch repository can be made. A server that
// redirected svn elsewhere (LoginUrl names another server): the login is
// asked for, and goes straight to, the server that asked for it, never
// through the redirect with a password typed for the first one. Answers the
// question that Login answered.
const TLoginQuestion* CheckOutWithLogin(const TAskLogin& AskLogin, const std::string& Url, const std::string& LoginUrl,
                                        const std::string& Temp, const std::string& Copy, TLoginQuestion& Question,
                                        TLogin& Login) {
  const std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  std::string OfferedUser, Ignored;
  std::string Server = ServerOf(Url, OfferedUser);
  std::string Target = Url;
  if (!LoginUrl.empty() && !ServerOf(LoginUrl, Ignored).empty() && ServerOf(LoginUrl, Ignored) != Server) {
    Server = ServerOf(LoginUrl, Ignored);
    Target = LoginUrl;
  }
  for (int Attempt = 0; Attempt < kLoginAttempts; ++Attempt) {
    Question = {Server, Attempt > 0 ? Login.User : OfferedUser, {}, Attempt > 0};
    if (!AskLogin(Question, Login)) {
      if (CancelRequested()) FailCancelled();
      Fail("cannot open " + Url + ": no login given");
    }
    if (RunCheckOut(Target, Temp, Copy, &Login, Errors).ExitCode == 0) return &Question;
    std::string Raw;
    os::ReadFile(Errors, Raw);
    if (!NeedsLogin(Raw)) break;
  }
  FailCheckOut(Url, Errors);
}

// An empty repository of our own in Temp, checked out into Copy: a working
// copy that needs no server. False when it cannot be made (an svn without
// svnadmin beside it, as a Windows svn.exe alone).
bool CheckOutScratch(const std::string& Temp, const std::string& Copy) {
  const std::string Repo = os::JoinPath(Temp, "scratch-repo");
  const std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  std::string Folder = Repo;
  for (char& C : Folder) C = C == '\\' ? '/' : C;
  const std::string FileUrl = std::string("file://") + (Folder.front() == '/' ? "" : "/") + Folder;
  if (os::RunChild({"svnadmin", "create", Repo}, Temp, "", Errors, CancelRequested).ExitCode == 0 &&
      os::RunChild({"svn", "checkout", "--non-interactive", "--quiet", FileUrl, Copy}, Temp, "", Errors,
                   CancelRequested)
              .ExitCode == 0)
    return true;
  os::RemoveTree(Copy);  // whatever the checkout left, for the next one
  return false;
}

}  // namespace

void TUrlOpener::Open(const std::string& Url) {
  if (!FPluginTag) return OpenThroughWorkingCopy(Url);
  THostPath Path;
  AssignPath(&Path.Path, nullptr, u"", Utf8ToWide(Url), FPluginTag);
  TRef<IRepository> R = FNavigation.FromFactories(Path.Path);
  if (!R) Fail("no extension opens " + Url);
  FNavigation.ShowListed(*R.Get());
}

void TUrlOpener::OpenThroughWorkingCopy(const std::string& Url) {
  TRef<IAction> GoTo = FActions.Named(kGoToRepository);
  if (!GoTo) Fail("no extension offers a way into a repository");
  std::string Temp = os::MakeTempFolder();
  if (Temp.empty()) Fail("cannot make a temporary folder");
  TRemoveTree Remove{Temp};
  std::string Copy = os::JoinPath(Temp, "wc");
  TLoginQuestion Question;
  TLogin Login;
  std::string LoginUrl;
  const TWants Wants = CheckOut(Url, Temp, Copy, LoginUrl);
  // The module's tag then comes from a working copy of a scratch repository,
  // and the URL opens through the factories: the module asks about the
  // certificate and for the login itself, or explains the failed tunnel.
  // Without a scratch repository the host asks for the login, and the
  // module's first prompt gets that answer.
  bool HandOver = Wants != TWants::Nothing;
  if (HandOver && !CheckOutScratch(Temp, Copy)) {
    if (Wants == TWants::Certificate)
      Fail("cannot open " + Url + ": svn does not trust the server's certificate, and the scratch working copy "
           "in which the plug-in would ask about it needs svnadmin, which could not run");
    if (Wants == TWants::Tunnel)
      Fail("cannot open " + Url + ": ssh could not connect or log in without asking, and the scratch working copy "
           "in which the plug-in would say why needs svnadmin, which could not run");
    FPrime(CheckOutWithLogin(FAskLogin, Url, LoginUrl, Temp, Copy, Question, Login), &Login);
    HandOver = false;
  }
  struct TUnprime {
    const TPrimeLogin& Prime;
    ~TUnprime() { Prime(nullptr, nullptr); }
  } Unprime{FPrime};

  TRef<TFileView> Scratch(new TFileView());
  Scratch->Show(TRef<IRepository>(new TLocalRepository(Copy)).Get());
  FThread->SetActiveView(Scratch.Get());
  bool Ran = false;
  try {
    FActions.NotifyObservers();
    Ran = GoTo->Execute();
  } catch (...) {
    FThread->SetActiveView(FPane.Get());
    throw;
  }
  FThread->SetActiveView(FPane.Get());
  FActions.NotifyObservers();  // the observers look at the real pane again

  TRef<IRepository> Opened(Scratch->Repository());
  Scratch->Clear();
  THostPath P;
  if (Opened) Opened->GetPath(&P.Path);
  if (!Ran || !Opened || !P.Path.Provider) Fail("the extension did not open " + Url);
  FPluginTag = P.Path.Provider;
  if (HandOver) return Open(Url);
  FNavigation.ShowListed(*Opened.Get());
}

}  // namespace qp::host
