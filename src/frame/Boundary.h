// Boundary.h - no exception leaves the module through the host boundary.
//
// The host is not C++ and cannot unwind our frames. Every operation that the
// module offers runs its body through Guarded: an error (an interface the host
// object does not answer, memory exhausted) ends the operation with its
// defined fallback and no effect beyond what already happened.
#pragma once

#include <utility>

namespace qp {

template <class F>
void Guarded(F&& Body) noexcept {
  try {
    std::forward<F>(Body)();
  } catch (...) {
  }
}

template <class R, class F>
R Guarded(R Fallback, F&& Body) noexcept {
  try {
    return std::forward<F>(Body)();
  } catch (...) {
    return Fallback;
  }
}

// True while one of the module's boxes or its login dialog waits for the
// user (frame/Desktop.h). The box's message loop runs the host's window
// procedures, which may call in again; the operation that showed the box is
// still under way.
bool ModalUiShowing() noexcept;

// An operation that runs svn or shows a box: Guarded, and refused with its
// fallback while one of the module's boxes is up.
template <class F>
void GuardedOperation(F&& Body) noexcept {
  if (!ModalUiShowing()) Guarded(std::forward<F>(Body));
}

template <class R, class F>
R GuardedOperation(R Refused, F&& Body) noexcept {
  return ModalUiShowing() ? Refused : Guarded(Refused, std::forward<F>(Body));
}

}  // namespace qp
