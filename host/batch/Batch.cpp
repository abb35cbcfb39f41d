#include "host/batch/Batch.h"

#include <istream>
#include <ostream>

#include "frame/Platform.h"
#include "host/batch/BatchPrinters.h"
#include "host/core/Cancel.h"
#include "host/core/Session.h"

namespace qp::host {

// The ending signals (POSIX: SIGINT, SIGTERM, SIGHUP; the shell then takes
// SIGINT back for Ctrl-C): each asks the running child to stop and ends the
// program with kSignalExitBase + its number, the shell's convention
// (Cancel.h). Windows has none (the plug-in reads Esc itself).
void CatchEndingSignals();
constexpr int kSignalExitBase = 128;

namespace {

const char kUsage[] =
    "usage: vantel [--plugin FILE] [--interface-version N] [-c 'COMMAND; COMMAND; ...'] [FOLDER]\n";

bool ParseInt(const std::string& Text, std::int32_t& Value) {
  if (Text.empty() || Text.size() > 11) return false;
  std::size_t i = Text[0] == '-' ? 1 : 0;
  if (i == Text.size()) return false;
  long long V = 0;
  for (; i < Text.size(); ++i) {
    if (Text[i] < '0' || Text[i] > '9') return false;
    V = V * 10 + (Text[i] - '0');
  }
  if (Text[0] == '-') V = -V;
  if (V < INT32_MIN || V > INT32_MAX) return false;
  Value = std::int32_t(V);
  return true;
}

// Runs a script's commands in order until `quit` or an ending signal; false
// when they should end the batch.
bool RunCommands(TSession& Session, const std::string& Script) {
  std::vector<std::vector<std::string>> Commands;
  std::string Error;
  if (!SplitCommands(Script, Commands, Error)) return Session.RunScript(Script) != TStatus::Quit;  // reports it
  for (const auto& Words : Commands) {
    if (EndingSignal() != 0) return false;
    if (Session.Run(Words) == TStatus::Quit) return false;
  }
  return EndingSignal() == 0;
}

// Commands from a stream, one line at a time; a quote left open carries the
// command on into the next line. A signal ends the wait for a line too.
void RunStream(TSession& Session, std::istream& In) {
  std::string Pending, Line;
  while (EndingSignal() == 0 && std::getline(In, Line)) {
    Pending += Line;
    Pending += '\n';
    std::vector<std::vector<std::string>> Commands;
    std::string Error;
    if (!SplitCommands(Pending, Commands, Error)) continue;  // more to come
    std::string Script;
    Script.swap(Pending);
    if (!RunCommands(Session, Script)) return;
  }
  if (!Pending.empty() && EndingSignal() == 0) Session.RunScript(Pending);  // reports the open quote
}

}  // namespace

int VantelMain(const std::vector<std::string>& Args, std::istream& In, std::ostream& Out, std::ostream& Err,
               bool InIsTerminal) {
  TSessionOptions Options;
  bool HaveScript = false, HaveFolder = false;
  std::string Script;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& A = Args[i];
    auto Value = [&](std::string& Into) {
      if (i + 1 >= Args.size()) return false;
      Into = Args[++i];
      return true;
    };
    std::string V;
    if (A == "--plugin") {
      if (!Value(Options.PluginFile) || Options.PluginFile.empty()) {
        Err << "vantel: --plugin needs a file\n" << kUsage;
        return 2;
      }
    } else if (A == "--interface-version") {
      if (!Value(V) || !ParseInt(V, Options.InterfaceVersion)) {
        Err << "vantel: --interface-version needs a number\n" << kUsage;
        return 2;
      }
    } else if (A == "-c") {
      if (!Value(Script)) {
        Err << "vantel: -c needs commands\n" << kUsage;
        return 2;
      }
      HaveScript = true;
    } else if (A == "-h" || A == "--help") {
      Out << kUsage;
      return 0;
    } else if (!A.empty() && A[0] == '-' && A != "-") {
      Err << "vantel: unknown option " << A << '\n' << kUsage;
      return 2;
    } else if (HaveFolder) {
      Err << "vantel: one folder only\n" << kUsage;
      return 2;
    } else {
      Options.StartFolder = A;
      HaveFolder = true;
    }
  }

  TSession Session(Out, Err);
  InstallBatchPrinters(Session.Hooks(), Out);
  if (!Session.Start(Options)) return 2;
  CatchEndingSignals();
  int Status = 0;
  if (HaveScript)
    RunCommands(Session, Script);
  else if (InIsTerminal)
    Status = VantelInteractiveMain(Session);
  else
    RunStream(Session, In);
  Session.Shutdown();
  if (int Signal = EndingSignal()) {
    Err << "vantel: stopped by signal " << Signal << '\n';
    return kSignalExitBase + Signal;
  }
  if (InIsTerminal && !HaveScript) return Status;
  return Session.HadFailure() ? 1 : 0;
}

}  // namespace qp::host

#if QP_WINDOWS
#include "Windows/Process.inc"
#else
#include "Unix/Process.inc"
#endif
