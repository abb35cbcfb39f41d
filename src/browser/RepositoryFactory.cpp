// The extension's factory: a repository object for every path that carries
// our provider tag.
#include "browser/SVNRepository.h"
#include "frame/ExtensionParts.h"

namespace qp {

void CreateSvnRepository(const TPath& Path, IRepository** Repository) {
  // Releases what the variable held.
  TRef<IRepository>::Adopt(*Repository);
  *Repository = nullptr;
  if (!IsOurPath(Path)) return;
  TSVNRepository* Created = new TSVNRepository(Path);
  Created->AddRef();  // the caller's reference, the only one
  *Repository = Created;
}

}  // namespace qp
