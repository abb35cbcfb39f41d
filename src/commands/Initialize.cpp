// Placeholder until the working-copy commands land: registers nothing.
#include "frame/ExtensionParts.h"

namespace qp {

void InitializeCommands(IInterface*) {}

}  // namespace qp
