// StartFailure.h - why the latest child that could not start did not: no
// program file was found, or the system refused to start the one found (its
// error number: a file it cannot run, a policy or security program that
// blocks it, a folder it cannot enter, a limit of the host's job).
//
// The system's start code records each failure; the failure box reads it
// for a run that did not start. Single-threaded, like every call into the
// module.
#pragma once

#include <cstdint>
#include <string>

namespace qp {

struct TStartFailure {
  bool NoProgram = false;       // no program file for the command's first word
  std::uint32_t SystemError = 0;  // otherwise the system's error number (0: none given)
};

void RecordStartFailure(TStartFailure Failure);
TStartFailure LastStartFailure();

// The system's own text for an error number (Windows: in the user's
// language), without a line end; empty when the system has none.
std::u16string SystemErrorText(std::uint32_t Error);

}  // namespace qp
