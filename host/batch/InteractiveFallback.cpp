// Until the interactive shell is built in, a terminal gets the batch loop.
#include <iostream>
#include <string>

#include "host/core/Session.h"

int VantelInteractiveMain(qp::host::TSession& Session) {
  std::string Line;
  while (std::getline(std::cin, Line))
    if (Session.RunScript(Line) == qp::host::TStatus::Quit) break;
  Session.Shutdown();
  return Session.HadFailure() ? 1 : 0;
}
