#include "HostEntries.h"

#include "frame/Boundary.h"

namespace qp::host {

namespace {

std::int32_t gInterfaceVersion = kSupportedInterfaceVersion;
IInterface* gApplication = nullptr;
IInterface* gThread = nullptr;

// Assigns an owned reference to an out-variable, releasing what it held.
void AssignRef(IInterface** Result, IInterface* Object) {
  if (!Result) return;
  if (Object) Object->AddRef();
  IInterface* Old = *Result;
  *Result = Object;
  if (Old) Old->Release();
}

}  // namespace

void SetInterfaceVersion(std::int32_t Version) { gInterfaceVersion = Version; }

void SetHostObjects(IInterface* Application, IInterface* Thread) {
  gApplication = Application;
  gThread = Thread;
}

}  // namespace qp::host

std::int32_t QP_STDCALL VantelGetInterfaceVersion() { return qp::host::gInterfaceVersion; }

void QP_STDCALL VantelGetApplication(qp::IInterface** Result) {
  qp::Guarded([&] { qp::host::AssignRef(Result, qp::host::gApplication); });
}

// The host has one thread that calls into modules; every caller gets its
// context.
void QP_STDCALL VantelGetCurrentThread(qp::IInterface** Result) {
  qp::Guarded([&] { qp::host::AssignRef(Result, qp::host::gThread); });
}

#if !QP_WINDOWS
#include "Unix/ExportTable.inc"
#endif
