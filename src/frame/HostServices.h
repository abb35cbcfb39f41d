// HostServices.h - the host program's exported entry points, found by name in
// the host's module, and typed calls to the three that the module uses.
#pragma once

#include "frame/InterfacePtr.h"

namespace qp {

// The address the host exports under Name, or null. On Windows the host module
// is "vantel.exe"; elsewhere the host program publishes a table of its exports
// (HostExports.h) that is searched by the same names.
void* FindHostEntry(const char* Name);

// Vantel@GetInterfaceVersion; 0 when the host does not export it.
std::int32_t HostInterfaceVersion();
// Vantel@GetApplication and Vantel@GetCurrentThread; empty when not exported.
TRef<IInterface> HostApplication();
TRef<IInterface> HostCurrentThread();

}  // namespace qp
