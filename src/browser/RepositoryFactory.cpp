// Placeholder until the repository object lands: answers no repository.
#include "frame/ExtensionParts.h"
#include "frame/InterfacePtr.h"

namespace qp {

void CreateSvnRepository(const TPath&, IRepository** Repository) {
  TRef<IRepository>::Adopt(*Repository);
  *Repository = nullptr;
}

}  // namespace qp
