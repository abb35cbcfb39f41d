/*
 * Finds the host's entry points by name, gives each address its function type and calls it. An
 * entry that is not found yields 0 or an empty reference, so callers need no separate check.
 */
#include "frame/HostServices.h"

#include <cstring>

#if QP_WINDOWS
#include "frame/Windows/HostModule.inc"
#else
#include "frame/Unix/HostModule.inc"
#endif

namespace qp {

namespace {
template <class F>
F EntryAs(const char* Name) {
  void* P = FindHostEntry(Name);
  F Fn = nullptr;
  // Copies the address bits, as a void* does not convert implicitly to a function pointer.
  std::memcpy(&Fn, &P, sizeof(Fn));
  return Fn;
}
}  // namespace

std::int32_t HostInterfaceVersion() {
  auto Fn = EntryAs<TGetInterfaceVersion>(kGetInterfaceVersionName);
  return Fn ? Fn() : 0;
}

TRef<IInterface> HostApplication() {
  TRef<IInterface> App;
  if (auto Fn = EntryAs<TGetApplication>(kGetApplicationName)) Fn(App.Put());
  return App;
}

TRef<IInterface> HostCurrentThread() {
  TRef<IInterface> Thread;
  if (auto Fn = EntryAs<TGetCurrentThread>(kGetCurrentThreadName)) Fn(Thread.Put());
  return Thread;
}

}  // namespace qp
