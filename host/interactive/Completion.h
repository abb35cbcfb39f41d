// Completion.h - Tab completion of the shell's command line: command names
// at the start of a command, the pane's entries, the registered commands'
// identifiers, and local folders where a command takes one.
#pragma once

#include <string>
#include <vector>

#include "host/core/Session.h"

namespace qp::host::term {

// Sets readline up to complete from Session's pane until EndCompletion.
void BeginCompletion(TSession& Session);
void EndCompletion();

// The candidates for the word after Words (the words of the command so far;
// none at the start of a command), sorted, without repeats.
std::vector<std::string> CompletionCandidates(TSession& Session, const std::vector<std::string>& Words);

}  // namespace qp::host::term
