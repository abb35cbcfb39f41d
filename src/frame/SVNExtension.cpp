#include "frame/SVNExtension.h"

#include "frame/Boundary.h"
#include "frame/Desktop.h"
#include "frame/ExtensionParts.h"
#include "frame/WideString.h"

namespace qp {

void TSVNExtension::CreateRepository(const TPath* Path, IRepository** Repository) {
  Guarded([&] {
    if (!Repository) return;
    // No path, or a call while a box of ours is up: no repository.
    if (!Path || ModalUiShowing()) {
      TRef<IRepository>::Adopt(*Repository);  // releases what it held
      *Repository = nullptr;
      return;
    }
    CreateSvnRepository(*Path, Repository);
  });
}

void TSVNExtension::Initialize(IInterface* Services) {
  Guarded([&] { InitializeCommands(Services); });
}

void TSVNExtension::GetName(BSTR* Name) {
  Guarded([&] {
    if (Name) AssignWide(Name, kDisplayName);
  });
}

void TSVNExtension::About() {
  GuardedOperation([] {
    desktop::ShowMessageBox(nullptr, kAboutText, kDisplayName, desktop::kOk | desktop::kIconInformation);
  });
}

}  // namespace qp
