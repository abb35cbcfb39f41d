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

}  // namespace qp
