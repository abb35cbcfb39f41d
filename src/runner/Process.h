// Process.h - runs one command line as a child process with piped standard
// streams, and the two rules by which callers judge a run.
//
// The calling thread is blocked until the child has ended or the run is
// cancelled; the module starts no threads. Output is captured as bytes,
// exactly as received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/AnsiString.h"

namespace qp {

// Receives a child's output as it arrives. Write may raise an error; the run
// then still reaps the child and closes every handle before passing it on.
class TOutputSink {
 public:
  virtual void Write(const char* Bytes, std::size_t Length) = 0;

 protected:
  ~TOutputSink() = default;
};

// Runs CommandLine (program word first, arguments quoted by the caller with
// QuoteArgument) in WorkingFolder, writes Input to its standard input in one
// write and then closes it, and captures standard output and standard error.
//
//   RunProcess(u"svn ls --xml " + QuoteArgument(Url), TempFolder(), "", Out, Err, Code)
//
// Returns false, writing none of the out-values, when no child was created:
//   - the command line holds no word;
//   - the program is not found (a bare word on PATH, or the file a word with
//     a separator names does not exist or cannot be executed);
//   - a pipe, or the start itself, failed (out of descriptors or processes);
//   - WorkingFolder does not exist or cannot be entered.
// Returns true when the child was created. Only then are the out-values
// written: Output and ErrorOutput emptied and filled, ExitCode set when the
// child has ended. A cancelled run also returns true, with what had arrived
// until then and ExitCode = kCancelledExitCode, so it fails both run rules.
//
// Gotchas:
//   - The run blocks the calling thread, in the plug-in the host's UI
//     thread, until the child has ended or the user cancels; no window
//     messages are handled meanwhile. The cancel check is the only way out.
//   - What the child inherits. POSIX: the host's environment (with what
//     keeps ssh in svn's tunnel from asking where nobody answers,
//     TunnelEnvironment.h) and nothing else
//     of its descriptors (only the three pipes), a session and process group
//     of its own, no controlling terminal, default signal actions and an empty
//     signal mask; on Linux it is killed when the host's calling thread ends
//     (the host dying, even by SIGKILL). Windows: every inheritable handle of
//     the host, its environment (as on POSIX) and start-up record (window minimized, a
//     console without a window), and a job object that ends it with the host
//     and at once when it crashes (its exit code the exception's code).
//   - What the child started and left running (a daemon that keeps the
//     pipes open) is ended at the child's end, as at a cancel; the run takes
//     what the pipes held then.
//   - A POSIX host that ignores SIGCHLD (or reaps every child itself) leaves
//     no status to learn: ExitCode is then kUnknownExitCode, which fails both
//     run rules.
//   - Cancel ends the child and what it started (POSIX: its process group;
//     Windows: its job) at once, without asking it to stop first; a
//     grandchild that left the group is not reached.
//   - Every run returns only once nothing it started runs any more (the
//     group, the job, empty), waiting at most 5 seconds for the system to
//     end them.
bool RunProcess(std::u16string_view CommandLine, std::u16string_view WorkingFolder, std::string_view Input,
                AnsiString& Output, AnsiString& ErrorOutput, std::uint32_t& ExitCode);

// The same run, handing each stream to a sink as it arrives instead of
// holding it (a file copy streams a large file without holding it). The
// return rules are the same; a sink that raises ends the run (see TOutputSink).
bool RunProcess(std::u16string_view CommandLine, std::u16string_view WorkingFolder, std::string_view Input,
                TOutputSink& Output, TOutputSink& ErrorOutput, std::uint32_t& ExitCode);

// ExitCode of a child whose end status could not be learnt (on POSIX, a host
// that lets the system reap its children; on Windows, a process handle that
// cannot be read). On POSIX a child ended by a signal reports
// kSignalExitBase + the signal's number (137 for SIGKILL).
constexpr std::uint32_t kUnknownExitCode = 0xFFFFFFFFu;
constexpr std::uint32_t kSignalExitBase = 128;

// ExitCode of a run that the user cancelled: the child and whatever it started
// were ended, the pipes drained and closed. RunProcess answers true (the child
// was created), so every success rule fails.
constexpr std::uint32_t kCancelledExitCode = 0xFFFFFFFEu;

// Asked at least every 100 ms while a child runs, on the thread that runs it;
// true cancels the run. It should answer quickly and raise nothing (one that
// raises ends the run like a sink that raises). The default asks the desktop
// layer (desktop::CancelRequested). Returns the check it replaces; a null
// check restores the default.
using TCancelCheck = bool (*)();
TCancelCheck SetCancelCheck(TCancelCheck Check);
// Asks the check in force once, for a caller that waits without RunProcess.
bool AskCancelCheck();

// Told, on the thread that runs it, before every RunProcess starts a child
// and after a started one has returned (with its exit code), so that work in
// the background (the module's listing ahead) stays out of the way of a run
// the user waits for and stops when the user cancels. Either may be null;
// neither may raise.
using TRunStarts = void (*)();
using TRunEnded = void (*)(std::uint32_t ExitCode);
void SetRunWatch(TRunStarts Starts, TRunEnded Ended);

// The child started and exited with code 0.
inline bool PlainSuccess(bool Started, std::uint32_t ExitCode) { return Started && ExitCode == 0; }
// Plain success, and nothing came on standard error.
inline bool CleanSuccess(bool Started, std::uint32_t ExitCode, std::size_t ErrorBytes) {
  return PlainSuccess(Started, ExitCode) && ErrorBytes == 0;
}

}  // namespace qp
