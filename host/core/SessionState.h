// SessionState.h - what one session holds: the module, the host's objects,
// the pane and the presenter hooks. Shared by the units that make up TSession
// (the command table, the first open of a URL); not for the shell or tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/core/FileView.h"
#include "host/core/HostObjects.h"
#include "host/core/HostOs.h"
#include "host/core/PaneNavigation.h"
#include "host/core/Session.h"

namespace qp::host {

using TWords = std::vector<std::string>;

struct TSessionState {
  TSessionState(std::ostream& O, std::ostream& E) : Out(O), Err(E) {}

  std::ostream& Out;
  std::ostream& Err;
  THooks Hooks;
  os::TLoadedModule Module;
  TRef<TApplication> Application;
  TRef<TThreadContext> Thread;
  TRef<TServices> Services;
  TRef<TFileView> Pane;
  TPaneNavigation Navigation{Application, Pane};
  const void* PluginTag = nullptr;  // learnt from the module's first repository
  TLogin HeldLogin;                 // from the `login` command; wiped with the session
  bool HoldsLogin = false;
  bool Started = false;
  bool Failed = false;

  // The registered command with this identifier, or none.
  TRef<IAction> ActionNamed(const std::string& Identifier);
  std::vector<TActionView> Actions();  // notifies the observers first
  // A login for Server (User offered), from the hook or the held one; false
  // when the prompt is cancelled.
  bool AskLogin(const std::string& Server, const std::string& User, TLogin& Answer);
};

}  // namespace qp::host
