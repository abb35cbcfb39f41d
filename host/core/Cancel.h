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

// A signal that ends the program (POSIX: SIGINT in batch mode, SIGTERM,
// SIGHUP): noted from its handler, which also requests a cancel. The program
// ends once the command under way has returned, with 128 + EndingSignal().
void NoteEndingSignal(int Signal);
int EndingSignal();  // 0: none came

}  // namespace qp::host
