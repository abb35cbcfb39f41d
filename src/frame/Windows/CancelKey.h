// CancelKey.h - how the desktop layer on Windows reads a cancel: an Esc press
// waiting in the calling thread's queue (taken out, so that the host does not
// act on it too), or the Esc key down while one of this process's windows is
// the foreground window.
//
// The two key readings go through replaceable functions, so that a test can
// stand in for the keyboard and the window system; the queue is the thread's
// own, which a test fills by posting to a window of its thread.
#pragma once

#include <cstdint>

namespace qp::desktop {

struct TCancelKeyReadings {
  // Whether the foreground window belongs to this process.
  bool (*ForegroundIsOurs)();
  // The Esc key's state as GetAsyncKeyState reports it: bit 15 set while the
  // key is down; bit 0 set when it was pressed since an earlier reading.
  std::int16_t (*EscapeKeyState)();
};

// Installs Readings and returns the ones in force; a null field takes the
// system's reading again.
TCancelKeyReadings SetCancelKeyReadings(TCancelKeyReadings Readings);

// The rule on two readings: the key is down now and the foreground window is
// ours. Only the down state counts: the "pressed since" bit may stem from a
// press long before the run (the Esc that closed a dialog), and the system
// shares it with every other reader of the key.
bool EscapeCancels(bool ForegroundIsOurs, std::int16_t EscapeKeyState);

}  // namespace qp::desktop
