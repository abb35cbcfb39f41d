// The runner against ordinary system programs (POSIX): the basics that do
// not need the test double.
#include <gtest/gtest.h>

#include <sstream>

#include "runner/Process.h"

namespace {

using namespace qp;

TEST(RunProcessPosix, CapturesStreamsAndExitCode) {
  AnsiString Out, Err;
  // 77 is a value the command cannot give, since the shell exits with 3, so a run that forgot to
  // store the exit code would fail the last check.
  std::uint32_t Code = 77;
  ASSERT_TRUE(RunProcess(u"sh -c \"printf out; printf err >&2; exit 3\"", u"/", "", Out, Err, Code));
  EXPECT_EQ(Out.View(), "out");
  EXPECT_EQ(Err.View(), "err");
  EXPECT_EQ(Code, 3u);
}

TEST(RunProcessPosix, WritesInputThenClosesIt) {
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  // The length 3 is passed because a plain literal would stop at the NUL. cat ends only at the end
  // of its input, so this run returns only if the runner closes the pipe after writing.
  ASSERT_TRUE(RunProcess(u"cat", u"/", std::string_view("a\0b", 3), Out, Err, Code));
  EXPECT_EQ(Out.View(), std::string_view("a\0b", 3));
  EXPECT_EQ(Code, 0u);
}

TEST(RunProcessPosix, SignalGivesHundredTwentyEightPlusItsNumber) {
  AnsiString Out, Err;
  std::uint32_t Code = 0;
  // The shell kills itself, so it leaves no exit status of its own and Code must become 128 + 9 =
  // 137.
  ASSERT_TRUE(RunProcess(u"sh -c \"kill -9 $$\"", u"/", "", Out, Err, Code));
  EXPECT_EQ(Code, 128u + 9u);
}

TEST(RunProcessPosix, StartsInTheWorkingFolderInASessionOfItsOwn) {
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  // pwd, then the shell's pid, its session and its controlling terminal.
  ASSERT_TRUE(RunProcess(u"sh -c \"pwd; echo $$ $(cut -d' ' -f6,7 /proc/$$/stat)\"", u"/usr", "", Out, Err, Code));
  std::string Text(Out.View());
  // This must stop the test on a mismatch, because substr(5) below throws on a text shorter than
  // five characters.
  ASSERT_EQ(Text.substr(0, 5), "/usr\n") << Text;
  std::string Pid, Session, Tty;
  std::istringstream Rest(Text.substr(5));
  Rest >> Pid >> Session >> Tty;
  EXPECT_EQ(Session, Pid);
  EXPECT_EQ(Tty, "0");
}

TEST(RunProcessPosix, MissingProgramLeavesOutputsAlone) {
  // The same three variables go through all three failed starts, so the checks at the end cover
  // each of them.
  AnsiString Out("before"), Err("err before");
  std::uint32_t Code = 42;
  EXPECT_FALSE(RunProcess(u"no-such-program-here-qp", u"/", "", Out, Err, Code));
  EXPECT_FALSE(RunProcess(u"sh -c true", u"/no/such/folder", "", Out, Err, Code));
  EXPECT_FALSE(RunProcess(u"", u"/", "", Out, Err, Code));
  EXPECT_EQ(Out.View(), "before");
  EXPECT_EQ(Err.View(), "err before");
  EXPECT_EQ(Code, 42u);
}

}  // namespace
