// ActionList.h - the commands that the module registered, as the command
// language reaches them: by identifier, and decoded for `actions`.
#pragma once

#include <string>
#include <vector>

#include "host/core/HostObjects.h"
#include "host/core/Views.h"

namespace qp::host {

class TActionList {
 public:
  // The session's service object; it outlives this object and is set while
  // a module is loaded.
  explicit TActionList(const TRef<TServices>& Services) : FServices(Services) {}

  // The registered command with this identifier (spelt exactly, else in
  // letters of either case), or none.
  TRef<IAction> Named(const std::string& Identifier);
  // Every registered command's identifier, in registration order.
  std::vector<std::string> Identifiers();
  // Every registered command in registration order; notifies the observers
  // first, so each answers for the pane as it is now.
  std::vector<TActionView> Views();
  // Calls Update on every observer.
  void NotifyObservers() { FServices->NotifyObservers(); }

 private:
  const TRef<TServices>& FServices;
};

}  // namespace qp::host
