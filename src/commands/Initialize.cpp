// The extension's initialisation: one observer, then the seven commands and
// the four prompt lines added after them.
#include "commands/PromptActions.h"
#include "commands/RepositoryInfoAction.h"
#include "commands/SVNObserver.h"
#include "commands/ToRepositoryAction.h"
#include "frame/ExtensionParts.h"

namespace qp {

namespace {

// Creates the command and registers it before the caller creates the next.
// The registration owns it; our reference goes on return.
template <class TAction>
void RegisterCommand(IActionRegistry& Actions, TSVNObserver* Observer) {
  TRef<IAction> Action(new TAction(Observer));
  Actions.RegisterAction(Action.Get());
}

}  // namespace

void InitializeCommands(IInterface* Services) {
  // The commands hold the observer by plain pointer; the observer registry's
  // reference keeps it alive as long as they are.
  TRef<IObserver> Observer(new TSVNObserver());
  TSVNObserver* Shared = static_cast<TSVNObserver*>(Observer.Get());
  Convert<IObserverRegistry>(Services)->RegisterObserver(Observer.Get());

  TRef<IActionRegistry> Actions = Convert<IActionRegistry>(Services);
  RegisterCommand<TSVNToRepositoryAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNRepositoryInfoAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNCommitAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNDiffAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNAddAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNMoveAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNDeleteAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNUpdateAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNRevertAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNLogAction>(*Actions.Get(), Shared);
  RegisterCommand<TSVNStatusAction>(*Actions.Get(), Shared);
}

}  // namespace qp
