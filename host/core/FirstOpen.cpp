#include "host/core/FirstOpen.h"

#include "host/core/Cancel.h"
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

// What svn said on standard error, its lines joined into one.
std::string SvnWords(const std::string& ErrorFile) {
  std::string Text, Line, Joined;
  os::ReadFile(ErrorFile, Text);
  for (std::size_t i = 0; i <= Text.size(); ++i) {
    if (i < Text.size() && Text[i] != '\n' && Text[i] != '\r') {
      Line += Text[i];
      continue;
    }
    if (!Line.empty()) Joined += (Joined.empty() ? "" : "; ") + Line;
    Line.clear();
  }
  return Joined;
}

}  // namespace

void OpenThroughWorkingCopy(TSessionState& S, const std::string& Url) {
  TRef<IAction> GoTo = S.ActionNamed(kGoToRepository);
  if (!GoTo) Fail("no extension offers a way into a repository");
  std::string Temp = os::MakeTempFolder();
  if (Temp.empty()) Fail("cannot make a temporary folder");
  TRemoveTree Remove{Temp};
  std::string Copy = os::JoinPath(Temp, "wc");
  std::string Errors = os::JoinPath(Temp, "svn-errors.txt");
  os::TChildEnd End = os::RunChild({"svn", "checkout", "--non-interactive", "--depth", "empty", "--quiet", Url, Copy},
                                   Temp, "", Errors, CancelRequested);
  if (End.Cancelled) Fail("cancelled");
  if (End.ExitCode != 0) {
    std::string Words = SvnWords(Errors);
    Fail("cannot check out " + Url + (Words.empty() ? std::string(": svn could not run") : ": " + Words));
  }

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
  S.Navigation.ShowListed(*Opened.Get());
}

}  // namespace qp::host
