// A host in miniature for the fault tests: runs "svn ls -v" (the test double,
// first on PATH) through RunProcess in the root folder and waits for it, until
// the test kills this process. Exits 0 if the run ever returns, 1 if nothing
// started.
#include "frame/AnsiString.h"
#include "runner/Process.h"

int main() {
  qp::AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  return qp::RunProcess(u"svn ls -v", u"/", "", Output, Errors, ExitCode) ? 0 : 1;
}
