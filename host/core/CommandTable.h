// CommandTable.h - the command language as one table: each command's name,
// the number of arguments it takes, its usage line and its handler. The
// dispatch and the names offered for help and completion come from it.
//
// A handler takes the words and only the parts of the session it works on,
// named in its signature: the pane's navigation, its selection, the output,
// the registered commands, the extensions, the held login and answers. The session
// hands every part to RunCommand, which gives each handler its own.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/core/ActionList.h"
#include "host/core/Answers.h"
#include "host/core/CommandError.h"
#include "host/core/FileView.h"
#include "host/core/FirstOpen.h"
#include "host/core/HostObjects.h"
#include "host/core/Login.h"
#include "host/core/PaneNavigation.h"

namespace qp::host {

using TWords = std::vector<std::string>;

// Where `run` reports what the command answered when the presenter takes it
// (empty: it is printed as result<TAB>true|false).
using TActionResultHook = std::function<void(bool Result)>;
// Where `cat` hands the bytes it read when the presenter takes them (empty:
// they are printed as they are).
using TFileContentHook = std::function<void(const std::string& Name, std::string_view Bytes)>;

// The parts of a session that commands work on, each of its own type.
using TCommandParts = std::tuple<std::ostream&,            // the command's output
                                 TPaneNavigation&,         // what the pane shows and how it moves
                                 TFileView&,               // the pane's selection and focus
                                 TUrlOpener&,              // `open URL`
                                 TActionList&,             // the module's registered commands
                                 const TActionResultHook&,  // what `run` answered
                                 const TFileContentHook&,   // what `cat` read
                                 TApplication&,            // the registered extensions
                                 THeldLogin&,              // the `login` command's login
                                 THeldAnswers&>;           // the `answer` command's answers

struct TCommandSpec {
  const char* Name;
  std::size_t Least;  // arguments, not counting the name
  std::size_t Most;
  const char* Usage;
  // Added to the usage error when more words came than it takes.
  const char* TooManyHint;
  TStatus (*Handler)(const TCommandParts& Parts, const TWords& Words);
};

// In the contract's order.
const std::vector<TCommandSpec>& CommandTable();

// Checks the argument count against the command's, then runs its handler;
// an unknown name is an error.
TStatus RunCommand(const TCommandParts& Parts, const TWords& Words);

}  // namespace qp::host
