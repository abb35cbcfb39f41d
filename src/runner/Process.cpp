#include "runner/Process.h"

#include "frame/Desktop.h"
#include "frame/Platform.h"
#include "runner/StartFailure.h"

namespace qp {
namespace {

bool AskDesktop() { return desktop::CancelRequested(); }

TCancelCheck gCancelCheck = AskDesktop;

// The check in force, for the per-system code below.
bool CancelNow() { return gCancelCheck(); }

// Each system's file below provides this: it starts CommandLine's program in
// WorkingFolder, hands Input to its standard input and moves its output into
// the two sinks until it has ended. It sets Started as soon as the child
// exists (and never when it returns without one), and ExitCode once the child
// has ended: its code, or kCancelledExitCode when CancelNow() answered true,
// which it asks at least every 100 ms while the child runs. When a sink or the
// check raises, the child is ended, every handle closed and ExitCode set
// before the error passes on.
void RunChild(std::u16string_view CommandLine, std::u16string_view WorkingFolder, std::string_view Input,
              TOutputSink& Output, TOutputSink& ErrorOutput, std::uint32_t& ExitCode, bool& Started);

}  // namespace
}  // namespace qp

#if QP_WINDOWS
#include "runner/Windows/Process.inc"
#else
#include "runner/Unix/Process.inc"
#endif

namespace qp {

namespace {

class TBuilderSink final : public TOutputSink {
 public:
  explicit TBuilderSink(AnsiBuilder& Builder) : FBuilder(Builder) {}
  void Write(const char* Bytes, std::size_t Length) override { FBuilder.Append(Bytes, Length); }

 private:
  AnsiBuilder& FBuilder;
};

}  // namespace

TCancelCheck SetCancelCheck(TCancelCheck Check) {
  TCancelCheck Previous = gCancelCheck;
  gCancelCheck = Check ? Check : AskDesktop;
  return Previous;
}

bool AskCancelCheck() { return CancelNow(); }

namespace {

TRunStarts gRunStarts = nullptr;
TRunEnded gRunEnded = nullptr;

// Tells the watch of one run: its start when this is made, its end when the
// run has returned.
struct TRunWatch {
  TRunWatch() {
    if (gRunStarts) gRunStarts();
  }
  void Ended(std::uint32_t ExitCode) const {
    if (gRunEnded) gRunEnded(ExitCode);
  }
};

}  // namespace

void SetRunWatch(TRunStarts Starts, TRunEnded Ended) {
  gRunStarts = Starts;
  gRunEnded = Ended;
}

bool RunProcess(std::u16string_view CommandLine, std::u16string_view WorkingFolder, std::string_view Input,
                AnsiString& Output, AnsiString& ErrorOutput, std::uint32_t& ExitCode) {
  const TRunWatch Watch;
  AnsiBuilder Out, Err;
  TBuilderSink OutSink(Out), ErrSink(Err);
  std::uint32_t Code = ExitCode;
  bool Started = false;
  RecordStartFailure({});  // a start that fails says why
  try {
    RunChild(CommandLine, WorkingFolder, Input, OutSink, ErrSink, Code, Started);
  } catch (...) {
    // A started run has emptied the outputs and learnt the exit code even when
    // it ends by an error; one that never started leaves them as they were.
    if (Started) {
      Output = AnsiString();
      ErrorOutput = AnsiString();
      ExitCode = Code;
    }
    throw;
  }
  if (!Started) return false;
  Output = Out.Finish();
  ErrorOutput = Err.Finish();
  ExitCode = Code;
  Watch.Ended(ExitCode);
  return true;
}

bool RunProcess(std::u16string_view CommandLine, std::u16string_view WorkingFolder, std::string_view Input,
                TOutputSink& Output, TOutputSink& ErrorOutput, std::uint32_t& ExitCode) {
  const TRunWatch Watch;
  bool Started = false;
  RecordStartFailure({});
  RunChild(CommandLine, WorkingFolder, Input, Output, ErrorOutput, ExitCode, Started);
  if (Started) Watch.Ended(ExitCode);
  return Started;
}

}  // namespace qp
