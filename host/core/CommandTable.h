// CommandTable.h - the command language as one table: each command's name,
// the number of arguments it takes, its usage line and its handler. The
// dispatch and the names offered for help and completion come from it.
#pragma once

#include <cstddef>
#include <vector>

#include "host/core/SessionState.h"

namespace qp::host {

struct TCommandSpec {
  const char* Name;
  std::size_t Least;  // arguments, not counting the name
  std::size_t Most;
  const char* Usage;
  // Added to the usage error when more words came than it takes.
  const char* TooManyHint;
  TStatus (*Handler)(TSessionState& S, const TWords& Words);
};

// In the contract's order.
const std::vector<TCommandSpec>& CommandTable();

// Checks the argument count against the command's, then runs its handler;
// an unknown name is an error.
TStatus RunCommand(TSessionState& S, const TWords& Words);

}  // namespace qp::host
