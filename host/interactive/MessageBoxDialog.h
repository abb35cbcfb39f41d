// MessageBoxDialog.h - a message box of the module's on the terminal: drawn
// framed (Frames.h), then answered with the keys: Enter presses the focused
// button, Left, Right, Tab and Shift-Tab move the focus, Escape and Ctrl-C
// press the button that stands for cancel.
#pragma once

#include "host/core/Session.h"
#include "host/interactive/Listing.h"

namespace qp::host::term {

// Draws Box on standard output and answers the button pressed (IDOK = 1...).
int RunMessageBox(const TMessageBox& Box, const TStyle& Style);

}  // namespace qp::host::term
