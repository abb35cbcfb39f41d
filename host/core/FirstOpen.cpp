#include "host/core/FirstOpen.h"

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

// The empty checkout, with no login: a server that wants one, or whose
// certificate svn does not trust, sets HandOver instead, and the module,
// opening the URL through its factory, asks the user itself (its prompt names
// what it knows of the realm, and its box says in Japanese why an open
// failed). Answers no login given (kept for the primed-login contract).
const TLoginQuestion* CheckOut(const std::string& Url, const std::string& Temp, const std::string& Copy,
                               bool& HandOver) {
  // The URL goes to svn in ASCII, as the module's URLs do, with a final "@"
  // so that an "@" in its last segment is read as part of the name, not as a
  // peg revision. svn takes the folder (Copy) as written.
  const std::vector<std::string> Command = {"svn", "checkout", "--non-interactive", "--depth", "empty", "--quiet",
                                            WideToUtf8(UrlForCommandLine(Utf8ToWide(Url))) + "@", Copy};
  std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  os::TChildEnd End = os::RunChild(Command, Temp, "", Errors, CancelRequested);
  if (End.Cancelled) Fail("cancelled");
  if (End.ExitCode == 0) return nullptr;
  std::string Said = SvnWords(Errors), Raw;
  os::ReadFile(Errors, Raw);  // svn's error lines as they stand: only a line's start counts
  if (HasSvnError(Raw, "E230001") || NeedsLogin(Raw)) {
    HandOver = true;
    return nullptr;
  }
  Fail("cannot check out " + Url + (Said.empty() ? std::string(": svn could not run") : ": " + Said));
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
  TLogin Login;
  bool CertificateRefused = false;  // or a login wanted: the module asks
  FPrime(CheckOut(Url, Temp, Copy, CertificateRefused), &Login);
  struct TUnprime {
    const TPrimeLogin& Prime;
    ~TUnprime() { Prime(nullptr, nullptr); }
  } Unprime{FPrime};
  // The module's tag then comes from a working copy of a scratch repository,
  // and the URL opens through the factories: the module asks about the
  // certificate (and for the login) itself.
  if (CertificateRefused) CheckOutScratch(Temp, Copy);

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
  if (CertificateRefused) return Open(Url);
  FNavigation.ShowListed(*Opened.Get());
}

}  // namespace qp::host
