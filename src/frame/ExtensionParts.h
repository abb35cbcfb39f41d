// ExtensionParts.h - the work behind the extension's factory and its
// initialisation, which the repository browser and the working-copy commands
// provide.
#pragma once

#include "frame/VantelIntf.h"

namespace qp {

// Sets *Repository to a new repository object for a path that carries
// ProviderTag, and to no reference for any other path (releasing what it held).
// Implemented in browser/.
void CreateSvnRepository(const TPath& Path, IRepository** Repository);

// Registers the working-copy observer and the seven commands with the
// registries that Services answers. Implemented in commands/.
void InitializeCommands(IInterface* Services);

}  // namespace qp
