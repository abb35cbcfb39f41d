// A host in miniature for the tests: runs "svn ls" once through the runner in
// its current folder and ends when the run returns, with the child's exit
// code (1 when none started). The tests end it from outside while the child
// runs.
#include <cstdint>

#include "frame/AnsiString.h"
#include "runner/Process.h"

int wmain() {
  qp::AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  return qp::RunProcess(u"svn ls", u"", "", Output, Errors, ExitCode) ? int(ExitCode) : 1;
}
