// Batch.h - the stand-in host's command line and batch mode.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qp::host {

// Runs `vantel` with Args (without the program's name): parses the options,
// starts the session and runs the commands from -c or from In. Hands the
// session to the interactive shell when InIsTerminal and no -c was given.
// Returns the exit status: 0 every command succeeded, 1 some failed, 2 a usage
// error or a module that could not be loaded.
int VantelMain(const std::vector<std::string>& Args, std::istream& In, std::ostream& Out, std::ostream& Err,
               bool InIsTerminal);

// Prepares the process: a UTF-8 locale for it and its children (the user's
// when it is installed and UTF-8, else C.UTF-8, set in the environment too),
// untranslated standard streams, and the arguments as UTF-8.
std::vector<std::string> PrepareProcess(int Argc, char** Argv);
bool StandardInputIsTerminal();

}  // namespace qp::host
