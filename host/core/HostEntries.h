// HostEntries.h - the host's three exported entry points and what they answer.
#pragma once

#include <cstdint>

#include "frame/VantelIntf.h"

namespace qp::host {

// What Vantel@GetInterfaceVersion answers (250 unless told otherwise).
void SetInterfaceVersion(std::int32_t Version);

// The objects that Vantel@GetApplication and Vantel@GetCurrentThread hand
// out (borrowed; the session owns them). Null hands out no reference.
void SetHostObjects(IInterface* Application, IInterface* Thread);

}  // namespace qp::host

extern "C" {
std::int32_t QP_STDCALL VantelGetInterfaceVersion();
void QP_STDCALL VantelGetApplication(qp::IInterface** Result);
void QP_STDCALL VantelGetCurrentThread(qp::IInterface** Result);
}
