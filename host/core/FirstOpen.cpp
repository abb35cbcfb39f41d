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

constexpr int kLoginAttempts = 3;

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

// The empty checkout. A server that wants a login is asked for one through
// the host's login prompt, at most three times; the password goes to svn on
// its standard input, never on its command line or into a file.
// Answers the question that the given login answered, or null. A server
// whose certificate svn does not trust sets LeftToModule instead: the
// module asks the user about it, not the stand-in. So does a tunnel that
// failed (ssh could not log in without asking): the module's own runs tell
// the user why, in its failure box.
const TLoginQuestion* CheckOut(const TAskLogin& AskLogin, const std::string& Url, const std::string& Temp,
                               const std::string& Copy, TLoginQuestion& Question, TLogin& Login,
                               bool& LeftToModule) {
  // The URL goes to svn in ASCII, as the module's URLs do, with a final "@"
  // so that an "@" in its last segment is read as part of the name, not as a
  // peg revision. svn takes the folder (Copy) as written.
  std::vector<std::string> Command = {"svn", "checkout", "--non-interactive", "--depth", "empty", "--quiet",
                                      WideToUtf8(UrlForCommandLine(Utf8ToWide(Url))) + "@", Copy};
  std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  std::string OfferedUser;
  std::string Server = ServerOf(Url, OfferedUser);
  for (int Attempt = 0;; ++Attempt) {
    std::vector<std::string> Words = Command;
    std::string Input;
    if (Attempt > 0) {
      Words.insert(Words.begin() + 2, {"--username", Login.User, "--password-from-stdin", "--no-auth-cache"});
      Input.assign(Login.Password.View());
    }
    os::TChildEnd End = os::RunChild(Words, Temp, Input, Errors, CancelRequested);
    WipeString(Input);
    if (End.Cancelled) Fail("cancelled");
    if (End.ExitCode == 0) return Attempt > 0 ? &Question : nullptr;
    std::string Said = SvnWords(Errors), Raw;
    os::ReadFile(Errors, Raw);  // svn's error lines as they stand: only a line's start counts
    if (Attempt < kLoginAttempts && NeedsLogin(Raw)) {
      // A server that redirected svn elsewhere: the login is asked for, and
      // goes straight to, the server that asked for it, never through the
      // redirect with a password typed for the first one.
      const std::string There = Attempt == 0 ? UrlOfConnectError(Raw) : std::string();
      std::string Ignored;
      if (!There.empty() && ServerOf(There, Ignored) != Server && !ServerOf(There, Ignored).empty()) {
        Server = ServerOf(There, Ignored);
        Command[6] = There + "@";
      }
      Question = {Server, Attempt > 0 ? Login.User : OfferedUser, {}, Attempt > 0};
      if (AskLogin(Question, Login)) continue;
      if (CancelRequested()) Fail("cancelled");
    }
    if (HasSvnError(Raw, "E230001") || (IsTunnelUrl(Url) && HasSvnError(Raw, "E210002"))) {
      LeftToModule = true;
      return nullptr;
    }
    Fail("cannot check out " + Url + (Said.empty() ? std::string(": svn could not run") : ": " + Said));
  }
}

// An empty repository of our own in Temp, checked out into Copy: a working
// copy that needs no server.
void CheckOutScratch(const std::string& Temp, const std::string& Copy) {
  const std::string Repo = os::JoinPath(Temp, "scratch-repo");
  const std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  std::string Folder = Repo;
  for (char& C : Folder) C = C == '\\' ? '/' : C;
  const std::string FileUrl = std::string("file://") + (Folder.front() == '/' ? "" : "/") + Folder;
  if (os::RunChild({"svnadmin", "create", Repo}, Temp, "", Errors, CancelRequested).ExitCode != 0 ||
      os::RunChild({"svn", "checkout", "--non-interactive", "--quiet", FileUrl, Copy}, Temp, "", Errors,
                   CancelRequested)
              .ExitCode != 0)
    Fail("cannot make a scratch working copy: " + SvnWords(Errors));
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
  bool LeftToModule = false;
  FPrime(CheckOut(FAskLogin, Url, Temp, Copy, Question, Login, LeftToModule), &Login);
  struct TUnprime {
    const TPrimeLogin& Prime;
    ~TUnprime() { Prime(nullptr, nullptr); }
  } Unprime{FPrime};
  // The module's tag then comes from a working copy of a scratch repository,
  // and the URL opens through the factories: the module asks about the
  // certificate (and for the login) itself, or explains the failed tunnel.
  if (LeftToModule) CheckOutScratch(Temp, Copy);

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
  if (LeftToModule) return Open(Url);
  FNavigation.ShowListed(*Opened.Get());
}

}  // namespace qp::host
