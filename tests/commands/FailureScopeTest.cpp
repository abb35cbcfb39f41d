// The failure box: one per operation, whatever its runs and the operations
// it makes; none for a cancel, for a silent scope, or outside every scope.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "runner/StartFailure.h"

namespace cmdtest {
namespace {

using qp::TFailureCause;
using qp::TFailureScope;

// Two error lines, as svn prints them; given with exit code 1 they are classed as CannotConnect in
// the tests below.
const char kRefused[] =
    "svn: E170013: Unable to connect to a repository at URL 'svn://h/r'\n"
    "svn: E000111: Can't connect to host 'h': Connection refused\n";

class FailureScopeTest : public ::testing::Test {
 protected:
  void SetUp() override { Host.Reset(); }
};

TEST_F(FailureScopeTest, TheFirstFailureOfNestedOperationsShowsOnceAtTheOuterEnd) {
  {
    // The braces matter: the box appears when the outermost scope is destroyed, so the checks on
    // Host.Boxes come after the block.
    TFailureScope Operation;
    {
      TFailureScope Inner;  // an operation the outer one makes
      qp::NoteFailedRun(true, 1, kRefused);
      // On its own this call would give SvnMissing, so a later failure that replaced the first
      // would show up in Cause() and in the text.
      qp::NoteFailedRun(false, 0, "");  // later failures do not replace the first
    }
    EXPECT_TRUE(Host.Boxes.empty());  // not before the outer operation ends
    EXPECT_TRUE(Operation.Failed());
    EXPECT_EQ(Operation.Cause(), TFailureCause::CannotConnect);
  }
  ASSERT_EQ(Host.Boxes.size(), 1u);
  const TShownBox& Box = Host.Boxes[0];
  EXPECT_EQ(Box.Text, qp::FailureText(TFailureCause::CannotConnect, kRefused));
  // The match must start exactly where the sentence ends, so nothing stands between the two but a
  // blank line. find counts bytes of UTF-8, hence the sentence is converted before its size is
  // taken.
  EXPECT_EQ(Utf8(Box.Text).find("\r\n\r\nsvn: E170013: Unable"), qp::WideToUtf8(qp::FailureSentence(TFailureCause::CannotConnect)).size());
  EXPECT_EQ(Box.Caption, u"Quillpost");
  EXPECT_EQ(Box.Style, 0x30u);  // a warning with one OK button
  EXPECT_EQ(Box.Owner, Host.ActiveWindow);
}

TEST_F(FailureScopeTest, NothingShowsForACancelASilentScopeOrNoScope) {
  // Each operation is a function of its own, so its scopes have ended, and any box has been shown,
  // by the time it returns to the loop.
  const struct {
    const char* Name;
    void (*Operation)();
  } Cases[] = {
      {"no failure", [] { TFailureScope Operation; }},
      {"a failed side run", [] {
         TFailureScope Operation;
         qp::NoteSideRun(true, 1);
       }},
      {"cancelled after a failure", [] {
         TFailureScope Operation;
         qp::NoteFailedRun(true, 1, kRefused);
         // A cancel wins even over a failure already noted.
         qp::NoteFailedRun(true, qp::kCancelledExitCode, "");
       }},
      {"a cancelled side run", [] {
         TFailureScope Operation;
         // The cancel counts from a side run too, and also when the failure comes after it.
         qp::NoteSideRun(true, qp::kCancelledExitCode);
         qp::NoteFailedRun(true, 1, kRefused);
       }},
      {"silent", [] {
         TFailureScope Background(TFailureScope::TMode::Silent);
         qp::NoteFailedRun(true, 1, kRefused);
       }},
      {"a showing scope inside a silent one", [] {
         TFailureScope Background(TFailureScope::TMode::Silent);
         TFailureScope Operation;
         qp::NoteFailedRun(true, 1, kRefused);
         // The failure did arrive at the silent scope, so the missing box comes from the silence
         // and not from a lost failure.
         EXPECT_TRUE(Background.Failed());
       }},
      {"outside every scope", [] { qp::NoteFailedRun(true, 1, kRefused); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host.Reset();
    C.Operation();
    EXPECT_TRUE(Host.Boxes.empty());
  }
  // A silent scope inside a showing one keeps its failure from it.
  Host.Reset();
  {
    TFailureScope Operation;
    {
      TFailureScope Background(TFailureScope::TMode::Silent);
      qp::NoteFailedRun(true, 1, kRefused);
    }
    EXPECT_FALSE(Operation.Failed());
  }
  EXPECT_TRUE(Host.Boxes.empty());
}

// A run that did not start: "not found" only when no program file was found;
// otherwise the system's reason and its number after the sentence.
TEST_F(FailureScopeTest, ARunThatDidNotStartSaysWhy) {
  const std::uint32_t Denied = QP_WINDOWS ? 5 : 13;  // ERROR_ACCESS_DENIED, EACCES
  const std::u16string Reason = qp::SystemErrorText(Denied);
  ASSERT_FALSE(Reason.empty());
  for (const qp::TStartFailure Why : {qp::TStartFailure{true, 0}, qp::TStartFailure{false, Denied},
                                      qp::TStartFailure{false, 0}}) {
    qp::RecordStartFailure(Why);
    TFailureScope Operation;
    qp::NoteFailedRun(false, 0, "");
  }
  ASSERT_EQ(Host.Boxes.size(), 3u);
  EXPECT_EQ(Host.Boxes[0].Text, qp::FailureSentence(TFailureCause::SvnMissing));
  EXPECT_EQ(Host.Boxes[1].Text, std::u16string(qp::FailureSentence(TFailureCause::CannotStart)) + u"\r\n\r\n" +
                                    Reason + (QP_WINDOWS ? u" (5)" : u" (13)"));
  EXPECT_EQ(Host.Boxes[2].Text, qp::FailureSentence(TFailureCause::CannotStart));
}

TEST_F(FailureScopeTest, ACauseOfItsOwnOrAHintReplacesSvnsWords) {
  qp::RecordStartFailure({true, 0});  // no svn found
  {
    TFailureScope Operation;
    qp::NoteFailedRun(false, 0, "");
  }
  {
    TFailureScope Operation;
    qp::HintNextFailure(TFailureCause::SvnTooOld, "svn --version --quiet: 1.9.7");
    qp::NoteFailedRun(true, 1, kRefused);
  }
  {
    TFailureScope Operation;
    qp::NoteFailure(TFailureCause::CannotWrite);
  }
  {
    TFailureScope Operation;  // the hint served one run only
    qp::NoteFailedRun(true, 1, kRefused);
  }
  ASSERT_EQ(Host.Boxes.size(), 4u);
  EXPECT_EQ(Host.Boxes[0].Text, qp::FailureSentence(TFailureCause::SvnMissing));
  EXPECT_EQ(Host.Boxes[1].Text, qp::FailureText(TFailureCause::SvnTooOld, "svn --version --quiet: 1.9.7"));
  EXPECT_EQ(Host.Boxes[2].Text, qp::FailureSentence(TFailureCause::CannotWrite));
  EXPECT_EQ(Host.Boxes[3].Text, qp::FailureText(TFailureCause::CannotConnect, kRefused));
}

}  // namespace
}  // namespace cmdtest
