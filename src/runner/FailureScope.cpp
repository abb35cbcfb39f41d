#include "runner/FailureScope.h"

#include <exception>
#include <memory>
#include <utility>

#include "frame/Desktop.h"
#include "runner/Process.h"
#include "runner/StartFailure.h"
#include "conversation/SvnError.h"

namespace qp {
namespace {

TFailureScope* gInnermost = nullptr;

struct THint {
  TFailureCause Cause = TFailureCause::Unknown;
  std::string Details;
};
// Made by HintNextFailure, freed when a run takes it or the outermost scope
// ends, so that nothing of it is left for the end of the process, when the
// host's heap may be gone.
THint* gHint = nullptr;

void DropHint() {
  delete gHint;
  gHint = nullptr;
}

// Takes the hint: it serves one failed run.
std::unique_ptr<THint> TakeHint() { return std::unique_ptr<THint>(std::exchange(gHint, nullptr)); }

}  // namespace

TFailureScope::TFailureScope(TMode Mode) : FOuter(gInnermost), FTarget(this), FMode(Mode) {
  if (FOuter && Mode == TMode::Show) FTarget = FOuter->FTarget;
  gInnermost = this;
}

TFailureScope::~TFailureScope() {
  gInnermost = FOuter;
  if (!FOuter) DropHint();
  // Only a scope that keeps its own notes and shows them shows a box: the
  // outermost showing one, or one that a silent scope does not swallow.
  if (FTarget != this || FMode != TMode::Show || !FFailed || FCancelled) return;
  if (std::uncaught_exceptions() > 0) return;
  try {
    std::u16string Text = FailureText(FCause, FDetails);
    if (!FReason.empty()) Text += u"\r\n\r\n" + FReason;
    desktop::ShowMessageBox(desktop::ActiveWindow(), Text, kFailureCaption, desktop::kOk | desktop::kIconWarning);
  } catch (...) {
    // Out of memory for the text: the operation has failed all the same.
  }
}

void TFailureScope::PassOn() {
  if (FTarget != this || !FOuter) return;
  TFailureScope& Outer = *FOuter->FTarget;
  Outer.FCancelled = Outer.FCancelled || FCancelled;
  if (!FFailed || Outer.FFailed) return;
  Outer.FFailed = true;
  Outer.FCause = FCause;
  Outer.FDetails = FDetails;
  Outer.FReason = FReason;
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
  const std::unique_ptr<THint> Hint = TakeHint();
  if (Started && ExitCode == kCancelledExitCode) return NoteCancelled();
  if (Hint) return NoteFailure(Hint->Cause, Hint->Details);
  if (!Started) {
    const TStartFailure Why = LastStartFailure();
    if (Why.NoProgram) return NoteFailure(TFailureCause::SvnMissing);
    if (!gInnermost || gInnermost->FTarget->FFailed) return;
    NoteFailure(TFailureCause::CannotStart);
    if (Why.SystemError == 0) return;  // the system gave no reason
    std::u16string& Reason = gInnermost->FTarget->FReason;
    const std::string Number = std::to_string(Why.SystemError);
    Reason = SystemErrorText(Why.SystemError);
    Reason += (Reason.empty() ? u"(" : u" (") + std::u16string(Number.begin(), Number.end()) + u")";
    return;
  }
  NoteFailure(CauseOfSvnError(ErrorOutput), SvnFailureDetails(ErrorOutput));
}

void NoteSideRun(bool Started, std::uint32_t ExitCode) {
  TakeHint();
  if (Started && ExitCode == kCancelledExitCode) NoteCancelled();
}

void HintNextFailure(TFailureCause Cause, std::string Details) {
  DropHint();
  gHint = new THint{Cause, std::move(Details)};
}

}  // namespace qp
