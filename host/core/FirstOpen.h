// FirstOpen.h - the first `open URL` of a session.
//
// The module's paths carry its provider tag, which only the module's own
// repository objects hand out. So the first open goes the way a user goes: a
// working copy of the URL (empty: just the administrative folder) in a
// temporary folder, shown in a scratch pane, and the module's go-to-repository
// command run there. The repository it opens carries the tag that later opens
// give the factories.
#pragma once

#include <string>

#include "host/core/SessionState.h"

namespace qp::host {

// Shows Url in the pane and learns the module's tag into S.PluginTag; an
// error (the pane unchanged) when the URL cannot be checked out or the
// module did not open it. The temporary folder goes on every way out.
void OpenThroughWorkingCopy(TSessionState& S, const std::string& Url);

}  // namespace qp::host
