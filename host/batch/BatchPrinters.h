// BatchPrinters.h - what batch mode prints for what the module shows: a
// message box as its caption, style and lines, the command-line prompt and a
// login prompt as one line of fields each.
#pragma once

#include <iosfwd>

#include "host/core/Session.h"

namespace qp::host {

// Fills the hooks with the printers, writing to Out (a box is answered with OK).
void InstallBatchPrinters(THooks& Hooks, std::ostream& Out);

}  // namespace qp::host
