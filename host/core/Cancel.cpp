#include "host/core/Cancel.h"

#include <csignal>

namespace qp::host {

namespace {

// Written by signal handlers: a lock-free flag of the one type they may set.
volatile std::sig_atomic_t gCancelRequested = 0;
volatile std::sig_atomic_t gEndingSignal = 0;

}  // namespace

void RequestCancel() { gCancelRequested = 1; }
bool CancelRequested() { return gCancelRequested != 0; }
void ClearCancel() { gCancelRequested = 0; }

void NoteEndingSignal(int Signal) {
  gEndingSignal = Signal;
  gCancelRequested = 1;
}

int EndingSignal() { return gEndingSignal; }

}  // namespace qp::host
