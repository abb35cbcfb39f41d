#include "runner/FailureScope.h"

#include <exception>

#include "frame/Desktop.h"
#include "runner/Process.h"
#include "runner/SvnError.h"

namespace qp {
namespace {

TFailureScope* gInnermost = nullptr;

struct THint {
  bool Set = false;
  TFailureCause Cause = TFailureCause::Unknown;
  std::string Details;
};
THint gHint;

// Takes the hint: it serves one failed run.
THint TakeHint() {
  THint Hint = std::move(gHint);
  gHint = THint();
  return Hint;
}

}  // namespace

TFailureScope::TFailureScope(TMode Mode) : FOuter(gInnermost), FTarget(this), FMode(Mode) {
  if (FOuter && Mode == TMode::Show) FTarget = FOuter->FTarget;
  gInnermost = this;
}

TFailureScope::~TFailureScope() {
  gInnermost = FOuter;
  if (!FOuter) gHint = THint();
  // Only a scope that keeps its own notes and shows them shows a box: the
  // outermost showing one, or one that a silent scope does not swallow.
  if (FTarget != this || FMode != TMode::Show || !FFailed || FCancelled) return;
  if (std::uncaught_exceptions() > 0) return;
  try {
    desktop::ShowMessageBox(desktop::ActiveWindow(), FailureText(FCause, FDetails), kFailureCaption,
                            desktop::kOk | desktop::kIconWarning);
  } catch (...) {
    // Out of memory for the text: the operation has failed all the same.
  }
}

void NoteFailure(TFailureCause Cause, std::string_view Details) {
  if (!gInnermost) return;
  TFailureScope& Target = *gInnermost->FTarget;
  if (Target.FFailed) return;
  Target.FFailed = true;
  Target.FCause = Cause;
  Target.FDetails.assign(Details);
}

void NoteCancelled() {
  if (gInnermost) gInnermost->FTarget->FCancelled = true;
}

void NoteFailedRun(bool Started, std::uint32_t ExitCode, std::string_view ErrorOutput) {
  const THint Hint = TakeHint();
  if (Started && ExitCode == kCancelledExitCode) return NoteCancelled();
  if (Hint.Set) return NoteFailure(Hint.Cause, Hint.Details);
  if (!Started) return NoteFailure(TFailureCause::SvnMissing);
  NoteFailure(CauseOfSvnError(ErrorOutput), SvnErrorLines(ErrorOutput));
}

void NoteSideRun(bool Started, std::uint32_t ExitCode) {
  TakeHint();
  if (Started && ExitCode == kCancelledExitCode) NoteCancelled();
}

void HintNextFailure(TFailureCause Cause, std::string Details) {
  gHint.Set = true;
  gHint.Cause = Cause;
  gHint.Details = std::move(Details);
}

}  // namespace qp
