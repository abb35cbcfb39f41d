// FailureScope.h - one box for each operation that fails, never one per run.
//
// Each operation that the user starts (a repository opened or refreshed, a
// file read or copied, a command) opens a TFailureScope at its entry. A run of
// the operation that fails notes it (NoteFailedRun); the first note stands.
// When the outermost scope ends it shows one box with the warning icon: the
// cause's sentence, then svn's first error lines. It shows nothing when the
// user cancelled a run of the operation, when nothing was noted, or when it
// ends by an error.
//
// Scopes nest. A showing scope inside another joins it, so an operation that
// makes another (the go-to-repository command opening a repository) shows one
// box at its end. A silent scope keeps what is noted inside it, its inner
// scopes included, to itself and never shows it: work that the user did not
// ask for. Outside every scope nothing is kept.
//
// Single-threaded, like every call into the module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/FailureTexts.h"

namespace qp {

class TFailureScope {
 public:
  enum class TMode { Show, Silent };

  explicit TFailureScope(TMode Mode = TMode::Show);
  ~TFailureScope();
  TFailureScope(const TFailureScope&) = delete;
  TFailureScope& operator=(const TFailureScope&) = delete;

  // A failure was noted in this scope, or in the scopes that joined it.
  bool Failed() const { return FTarget->FFailed; }
  TFailureCause Cause() const { return FTarget->FCause; }
  // A run of this scope, or of the scopes that joined it, was cancelled.
  bool Cancelled() const { return FTarget->FCancelled; }
  // For a silent scope whose notes turn out to be the operation's after all
  // (a first try that is not made again): hands them, and a cancel, to the
  // scope around it, as if they had been noted there.
  void PassOn();

 private:
  friend void NoteFailure(TFailureCause Cause, std::string_view Details);
  friend void NoteCancelled();
  friend void NoteFailedRun(bool Started, std::uint32_t ExitCode, std::string_view ErrorOutput);

  TFailureScope* FOuter;
  TFailureScope* FTarget;  // where notes go: the scope this one joined, or itself
  TMode FMode;
  bool FFailed = false;
  bool FCancelled = false;
  TFailureCause FCause = TFailureCause::Unknown;
  std::string FDetails;  // ANSI, as svn wrote them
  std::u16string FReason;  // the system's reason why svn did not start, after the details
};

// A run of the operation under way failed: one that did not start (no svn
// found, or the system's reason why the svn found did not start,
// StartFailure.h), one the user cancelled (the operation then shows nothing), or one whose
// error lines tell the cause (SvnError.h).
void NoteFailedRun(bool Started, std::uint32_t ExitCode, std::string_view ErrorOutput);
// A run whose failure is none of the operation's (the parent probe: a parent
// that does not list only means there is none). Only a cancel counts.
void NoteSideRun(bool Started, std::uint32_t ExitCode);
// A failure of the module's own work (a file that cannot be written).
void NoteFailure(TFailureCause Cause, std::string_view Details = {});
// The operation was cancelled: it shows nothing.
void NoteCancelled();

// For the login layer: the next failed run noted has this cause, which svn's
// own words do not tell (an svn too old to take a login). Details replace
// svn's lines in the box. Forgotten when the outermost scope ends.
void HintNextFailure(TFailureCause Cause, std::string Details);

}  // namespace qp
