// The failure box's texts: a sentence for each cause, svn's lines after a
// blank line with CR LF line ends, and every sentence shown in the user guide
// as the box shows it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "frame/Platform.h"

namespace qp {
namespace {

const TFailureCause kCauses[] = {
    TFailureCause::Unknown,      TFailureCause::SvnMissing,   TFailureCause::SvnTooOld,
    TFailureCause::CannotConnect, TFailureCause::LoginFailed, TFailureCause::NoSuchPath,
    TFailureCause::AccessDenied,  TFailureCause::Certificate, TFailureCause::CannotWrite,
    TFailureCause::NotAFolder,   TFailureCause::TunnelFailed, TFailureCause::CannotStart,
    TFailureCause::BadName,       TFailureCause::TooLarge,
};

TEST(FailureTexts, EachCauseHasASentenceOfItsOwnThatTheGuideShows) {
  std::ifstream In(QP_GUIDE_FILE, std::ios::binary);
  const std::string Guide(std::istreambuf_iterator<char>(In), {});
  ASSERT_FALSE(Guide.empty()) << QP_GUIDE_FILE;
  for (TFailureCause Cause : kCauses) {
    const std::string Sentence = WideToUtf8(FailureSentence(Cause));
    ASSERT_FALSE(Sentence.empty());
    for (TFailureCause Other : kCauses) {
      if (Other != Cause) {
        EXPECT_NE(FailureSentence(Other), FailureSentence(Cause));
      }
    }
    // The guide shows the Windows sentences; elsewhere svn is looked for on PATH alone.
    if (Cause == TFailureCause::SvnMissing && !QP_WINDOWS) continue;
    EXPECT_NE(Guide.find("    " + Sentence + "\n"), std::string::npos) << Sentence;
  }
}

TEST(FailureTexts, SvnsLinesFollowTheSentenceAfterABlankLine) {
  const std::u16string Sentence(FailureSentence(TFailureCause::CannotConnect));
  EXPECT_EQ(FailureText(TFailureCause::CannotConnect, ""), Sentence);
  EXPECT_EQ(FailureText(TFailureCause::CannotConnect, "svn: E170013: a\nsvn: E000111: b\n"),
            Sentence + u"\r\n\r\nsvn: E170013: a\r\nsvn: E000111: b");
  EXPECT_EQ(FailureText(TFailureCause::CannotConnect, "svn: E170013: a\r\n"), Sentence + u"\r\n\r\nsvn: E170013: a");
}

}  // namespace
}  // namespace qp
