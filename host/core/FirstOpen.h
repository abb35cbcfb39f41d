// FirstOpen.h - how `open URL` reaches the module.
//
// The module's paths carry its provider tag, which only the module's own
// repository objects hand out. So the first open goes the way a user goes: a
// working copy of the URL (empty: just the administrative folder) in a
// temporary folder, shown in a scratch pane, and the module's go-to-repository
// command run there. The repository it opens carries the tag that later opens
// give the factories.
#pragma once

#include <string>

#include "host/core/ActionList.h"
#include "host/core/FileView.h"
#include "host/core/HostObjects.h"
#include "host/core/Login.h"
#include "host/core/PaneNavigation.h"

namespace qp::host {

class TUrlOpener {
 public:
  // The thread context and the pane stay the session's and outlive this
  // object, as do the registered commands and the navigation; AskLogin asks
  // for a login when the checkout's server wants one.
  // Prime hands the login that the checkout was given to the module's
  // prompts while the module opens the same URL, and takes it back (nulls)
  // when the open is over, so that one open asks once.
  using TPrimeLogin = std::function<void(const TLoginQuestion* Question, const TLogin* Login)>;
  TUrlOpener(const TRef<TThreadContext>& Thread, const TRef<TFileView>& Pane, TActionList& Actions,
             TPaneNavigation& Navigation, TAskLogin AskLogin, TPrimeLogin Prime)
      : FThread(Thread),
        FPane(Pane),
        FActions(Actions),
        FNavigation(Navigation),
        FAskLogin(std::move(AskLogin)),
        FPrime(std::move(Prime)) {}

  // Shows Url in the pane: through the factories once the module's tag is
  // known, else through a working copy. An error (the pane unchanged) when
  // the URL cannot be opened.
  void Open(const std::string& Url);

 private:
  // Shows Url and learns the module's tag; an error when the URL cannot be
  // checked out or the module did not open it. The temporary folder goes on
  // every way out.
  void OpenThroughWorkingCopy(const std::string& Url);

  const TRef<TThreadContext>& FThread;
  const TRef<TFileView>& FPane;
  TActionList& FActions;
  TPaneNavigation& FNavigation;
  TAskLogin FAskLogin;
  TPrimeLogin FPrime;
  const void* FPluginTag = nullptr;  // learnt from the module's first repository
};

}  // namespace qp::host
