#include "commands/SVNObserver.h"

#include "commands/EntryName.h"
#include "commands/WorkingCopyFolder.h"
#include "frame/Boundary.h"
#include "frame/HostServices.h"
#include "frame/Paths.h"

namespace qp {

void TSVNObserver::Update() {
  Guarded([this] {
    // All three references are released on return (TRef).
    TRef<IThreadContext> Thread = Convert<IThreadContext>(HostCurrentThread().Get());
    TRef<IFileView> View;
    Thread->GetActiveView(View.Put());
    TRef<IRepository> Repository;
    if (View) View->GetRepository(Repository.Put());
    Examine(Repository.Get());
  });
}

void TSVNObserver::Examine(IRepository* Repository) {
  // A pane without a repository counts as an empty folder: nothing to list.
  std::int32_t Count = Repository ? Repository->GetCount() : 0;
  if (Repository == FLastRepository && Count == FLastCount) return;
  FLastRepository = Repository;
  FLastCount = Count;
  FWorkingCopy = false;
  if (!Repository) return;
  TOwnedPath Path;
  Repository->GetPath(&Path.Get());
  // One of our own repository folders is never a working copy, whatever it lists.
  if (IsOurPath(Path.Get())) return;
  // Last index first; the first match ends the scan.
  for (std::int32_t Index = Count - 1; Index >= 0; --Index) {
    const TFileItem* Item = Repository->GetItem(Index);
    if (Item && IsWorkingCopyMarker(*Item)) {
      FWorkingCopy = true;
      return;
    }
  }
  // A subfolder of a working copy: the ".svn" folder stands further up.
  FWorkingCopy = InsideWorkingCopy(Path.Directory());
}

}  // namespace qp
