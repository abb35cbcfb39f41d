// How the POSIX runner starts a child: a program that exec refuses is a run
// that did not start (and leaves no child and no descriptor), and the child
// begins with the signal state of a fresh program whatever the host set.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TestOs.h"
#include "frame/CodePage.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace {

using namespace qp;

// Whether this process has a child, running or ended and not reaped (which
// this then reaps).
bool HasChild() {
  int Status;
  return ::waitpid(-1, &Status, WNOHANG) != -1;
}

void WriteFile(const std::string& Path, const std::string& Text, mode_t Mode) {
  std::ofstream(Path) << Text;
  ::chmod(Path.c_str(), Mode);
}

TEST(ChildStart, ProgramsThatExecRefusesDoNotStart) {
  qptest::TSvnDouble Svn;  // a private folder for the files below
  WriteFile(Svn.PathIn("not-executable"), "#!/bin/sh\necho ran\n", 0644);
  WriteFile(Svn.PathIn("no-format"), std::string("\x7f" "ELF garbage", 11), 0755);
  const std::string Cases[] = {Svn.PathIn("no-such-file"), Svn.PathIn("not-executable"), Svn.PathIn("no-format"),
                               Svn.Folder()};
  const std::size_t Handles = runnertest::OpenHandleCount();
  for (const std::string& Program : Cases) {
    SCOPED_TRACE(Program);
    AnsiString Out("kept out"), Err("kept err");
    std::uint32_t Code = 42;
    EXPECT_FALSE(RunProcess(QuoteArgument(Utf8ToWide(Program)) + u" arg", u"/", "", Out, Err, Code));
    EXPECT_EQ(Out.View(), "kept out");
    EXPECT_EQ(Err.View(), "kept err");
    EXPECT_EQ(Code, 42u);
    EXPECT_FALSE(HasChild()) << "the child that failed to exec was not reaped";
    EXPECT_EQ(runnertest::OpenHandleCount(), Handles);
  }
}

// The mask of one "SigXxx:" line of /proc/<pid>/status.
std::uint64_t StatusMask(const std::string& Status, const std::string& Name) {
  const std::size_t At = Status.find("\n" + Name + ":");
  if (At == std::string::npos) return ~0ull;
  return std::strtoull(Status.c_str() + At + Name.size() + 2, nullptr, 16);
}

std::uint64_t Bit(int Sig) { return 1ull << (Sig - 1); }

TEST(ChildStart, TheChildStartsWithFreshSignalsWhateverTheHostSet) {
  // The host ignores SIGPIPE and SIGTERM, handles SIGUSR1 and blocks SIGUSR2
  // and SIGINT while it runs the child.
  struct sigaction Ignore {}, Handle {}, OldPipe, OldTerm, OldUsr1;
  Ignore.sa_handler = SIG_IGN;
  Handle.sa_handler = [](int) {};
  sigaction(SIGPIPE, &Ignore, &OldPipe);
  sigaction(SIGTERM, &Ignore, &OldTerm);
  sigaction(SIGUSR1, &Handle, &OldUsr1);
  sigset_t Block, OldMask;
  sigemptyset(&Block);
  sigaddset(&Block, SIGUSR2);
  sigaddset(&Block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &Block, &OldMask);

  AnsiString Out, Err;
  std::uint32_t Code = 77;
  // cat is the program itself, so its status shows what it was started with.
  const bool Started = RunProcess(u"cat /proc/self/status", u"/", "", Out, Err, Code);

  pthread_sigmask(SIG_SETMASK, &OldMask, nullptr);
  sigaction(SIGPIPE, &OldPipe, nullptr);
  sigaction(SIGTERM, &OldTerm, nullptr);
  sigaction(SIGUSR1, &OldUsr1, nullptr);

  ASSERT_TRUE(Started);
  ASSERT_EQ(Code, 0u);
  const std::string Status(Out.View());
  EXPECT_EQ(StatusMask(Status, "SigBlk"), 0u) << Status;
  EXPECT_EQ(StatusMask(Status, "SigIgn") & (Bit(SIGPIPE) | Bit(SIGTERM)), 0u) << Status;
  EXPECT_EQ(StatusMask(Status, "SigCgt") & Bit(SIGUSR1), 0u) << Status;
}

}  // namespace
