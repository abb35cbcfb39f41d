// Help.h - the shell's `help` and the names it completes at the start of a
// command.
#pragma once

#include <string>
#include <vector>

#include "host/interactive/Listing.h"

namespace qp::host::term {

// Every command, or the one named (a line saying there is none otherwise).
std::vector<std::string> HelpText(const std::string& Command, const TStyle& Style);

// The host's command names and the shell's own (help, exit), sorted.
std::vector<std::string> ShellCommandNames();

}  // namespace qp::host::term
