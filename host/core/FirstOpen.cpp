#include "host/core/FirstOpen.h"

#include "host/core/CommandError.h"
#include "host/core/LocalRepository.h"
#include "host/core/PathRecord.h"

namespace qp::host {

namespace {

constexpr char kGoToRepository[] = "SVNToRepository";

// Removes a temporary folder with everything in it when it goes out of scope.
struct TRemoveTree {
  std::string Folder;
  ~TRemoveTree() { os::RemoveTree(Folder); }
};

}  // namespace

void OpenThroughWorkingCopy(TSessionState& S, const std::string& Url) {
  TRef<IAction> GoTo = S.ActionNamed(kGoToRepository);
  if (!GoTo) Fail("no extension offers a way into a repository");
  std::string Temp = os::MakeTempFolder();
  if (Temp.empty()) Fail("cannot make a temporary folder");
  TRemoveTree Remove{Temp};
  std::string Copy = os::JoinPath(Temp, "wc");
  if (os::RunQuiet({"svn", "checkout", "--non-interactive", "--depth", "empty", "--quiet", Url, Copy}, Temp) != 0)
    Fail("svn cannot check out " + Url);

  TRef<TFileView> Scratch(new TFileView());
  Scratch->Show(TRef<IRepository>(new TLocalRepository(Copy)).Get());
  S.Thread->SetActiveView(Scratch.Get());
  bool Ran = false;
  try {
    S.Services->NotifyObservers();
    Ran = GoTo->Execute();
  } catch (...) {
    S.Thread->SetActiveView(S.Pane.Get());
    throw;
  }
  S.Thread->SetActiveView(S.Pane.Get());
  S.Services->NotifyObservers();  // the observers look at the real pane again

  TRef<IRepository> Opened(Scratch->Repository());
  Scratch->Clear();
  THostPath P;
  if (Opened) Opened->GetPath(&P.Path);
  if (!Ran || !Opened || !P.Path.Provider) Fail("the extension did not open " + Url);
  S.PluginTag = P.Path.Provider;
  S.Pane->Show(Opened.Get());
}

}  // namespace qp::host
