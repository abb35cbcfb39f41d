// CommandError.h - how a command of the stand-in host ends: its status, or a
// failure with a message that the session writes to its error stream as
// "vantel: COMMAND: message".
#pragma once

#include <string>
#include <utility>

namespace qp::host {

enum class TStatus { Ok, Failed, Quit };

struct ECommandError {
  std::string Message;
};

[[noreturn]] inline void Fail(std::string Message) { throw ECommandError{std::move(Message)}; }

// The whole message of a command that the user stopped (Ctrl-C, a signal).
inline constexpr char kCancelled[] = "cancelled";
[[noreturn]] inline void FailCancelled() { Fail(kCancelled); }

}  // namespace qp::host
