// QuillpostModule.h - the module's own load and unload steps, run from the
// operating system's load notification (ModuleEntry).
#pragma once

namespace qp {

// Binds the heap, prepares the command texts and, for interface version 250
// only, registers the extension with the host.
void ModuleLoad();
// Wipes the held logins, releases the command texts and the empty path's
// texts.
void ModuleUnload();
// The module's part in the end of the process: the host's heap may be gone
// by then, so it frees nothing and touches none of it; it only wipes the
// passwords still held, which lie in memory of the module's own.
void ModuleEndsWithProcess();

}  // namespace qp
