#include "commands/ToRepositoryAction.h"

#include "browser/ListingCache.h"
#include "commands/ActivePane.h"
#include "commands/InfoUrl.h"
#include "commands/WorkingCopyFolder.h"
#include "frame/CommandTexts.h"
#include "frame/ExtensionParts.h"
#include "frame/UrlEscapes.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "conversation/SvnError.h"

namespace qp {

bool TSVNToRepositoryAction::Run() {
  TActivePane Pane = ActivePane();

  AnsiString Output, ErrorOutput;
  std::uint32_t ExitCode = 0;
  const TWorkingCopyRun Run = RunOnWorkingCopy(WideView(ToRepositoryInfoCommand), Pane.Folder());
  const bool Started = RunProcess(Run.CommandLine, Run.Folder, {}, Output, ErrorOutput, ExitCode);
  // Warnings on standard error do not matter here.
  if (!PlainSuccess(Started, ExitCode)) {
    NoteFailedRun(Started, ExitCode, ErrorOutput.View());
    return false;
  }

  // Without a URL there is nothing to open.
  std::optional<std::u16string> Url = FindRepositoryUrl(Output.View());
  if (!Url) {
    NoteFailure(TFailureCause::Unknown, SvnErrorLines(ErrorOutput.View()));
    return false;
  }

  // svn writes the URL escaped; the pane shows it as people read it.
  TOwnedPath Path;
  Path.SetVirtualPath(UrlAsPeopleReadIt(*Url));
  Path.Get().Provider = ProviderTag;
  // Going to the repository lists it anew, never from a listing kept a
  // moment ago. The new repository probes its parent and loads its listing
  // before it returns; the pane's reference owns it, ours goes with Repository.
  // A repository that could not be listed (server down, repository gone) is
  // not handed over: the pane stays on the working copy, and the box that the
  // listing noted tells why.
  KeptListings().Forget(Path.VirtualPath());
  TRef<IRepository> Repository;
  CreateSvnRepository(Path.Get(), Repository.Put());
  if (!Repository || !Repository->IsListed()) return false;
  Pane.View->OpenRepository(Repository.Get());
  return true;
}

}  // namespace qp
