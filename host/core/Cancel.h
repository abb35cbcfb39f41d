// Cancel.h - the user's request to stop the operation under way: set by
// Ctrl-C in the shell or by a signal in batch mode, asked by the module's
// runner (the host entry "Desktop.CancelRequested") and by the host's own
// child runs, and cleared when the next command starts.
#pragma once

namespace qp::host {

// Safe to call from a signal handler.
void RequestCancel();
bool CancelRequested();
void ClearCancel();

}  // namespace qp::host
