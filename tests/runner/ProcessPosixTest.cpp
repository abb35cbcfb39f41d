// What the runner guarantees on POSIX only: the child's session, its
// descriptors, signals, SIGPIPE and input that the child does not read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "frame/CodePage.h"
#include "runner/ChildEnvironment.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace {

using namespace qp;

TEST(RunProcessPosix, StartsInTheWorkingFolderInASessionOfItsOwn) {
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  // pwd, then the shell's pid, its session and its controlling terminal.
  ASSERT_TRUE(RunProcess(u"sh -c \"pwd; echo $$ $(cut -d' ' -f6,7 /proc/$$/stat)\"", u"/usr", "", Out, Err, Code));
  std::string Text(Out.View());
  ASSERT_EQ(Text.substr(0, 5), "/usr\n") << Text;
  std::string Pid, Session, Tty;
  std::istringstream Rest(Text.substr(5));
  Rest >> Pid >> Session >> Tty;
  EXPECT_EQ(Session, Pid);
  EXPECT_EQ(Tty, "0");
}

// Inside a scope the child gets the host's environment with the changes
// made (a value set, one emptied, one removed); outside it the host's own.
TEST(RunProcessPosix, AnEnvironmentScopeChangesOnlyItsChildren) {
  ::setenv("QP_ENV_KEPT", "kept", 1);
  ::setenv("QP_ENV_GONE", "gone", 1);
  ::setenv("QP_ENV_SET", "before", 1);
  const auto Seen = [] {
    AnsiString Out, Err;
    std::uint32_t Code = 0;
    EXPECT_TRUE(RunProcess(u"sh -c \"env | grep ^QP_ENV_ | sort\"", u"/", "", Out, Err, Code));
    return std::string(Out.View());
  };
  {
    const TChildEnvironmentScope Scope(
        {{"QP_ENV_SET", std::string("C")}, {"QP_ENV_GONE", std::nullopt}, {"QP_ENV_EMPTY", std::string()}});
    EXPECT_EQ(Seen(), "QP_ENV_EMPTY=\nQP_ENV_KEPT=kept\nQP_ENV_SET=C\n");
  }
  EXPECT_EQ(Seen(), "QP_ENV_GONE=gone\nQP_ENV_KEPT=kept\nQP_ENV_SET=before\n");
  for (const char* Name : {"QP_ENV_KEPT", "QP_ENV_GONE", "QP_ENV_SET"}) ::unsetenv(Name);
}

TEST(RunProcessPosix, ChildGetsNoDescriptorButItsThreeStreams) {
  // A descriptor of the host that is not close-on-exec must not reach the child.
  int Stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(Stray, 0);
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  bool Started = RunProcess(u"sh -c \"ls /proc/$$/fd\"", u"/", "", Out, Err, Code);
  ::close(Stray);
  ASSERT_TRUE(Started);
  EXPECT_EQ(Out.View(), "0\n1\n2\n");
}

// A descriptor opened while the soft limit was higher stays open above it
// when the limit goes down (as a host may raise it, open descriptors and
// lower it again): it must not reach the child either.
TEST(RunProcessPosix, ADescriptorAboveTheSoftLimitDoesNotReachTheChild) {
  rlimit Limit;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &Limit), 0);
  const rlim_t Soft = Limit.rlim_cur == RLIM_INFINITY ? rlim_t(1) << 20 : Limit.rlim_cur;
  if (Soft < 128) GTEST_SKIP() << "a soft limit of " << Soft << " descriptors leaves no room to lower it";
  const int High = ::dup2(STDERR_FILENO, int(std::min<rlim_t>(Soft - 1, 1000)));  // not close-on-exec
  ASSERT_GE(High, 0);
  rlimit Lowered = Limit;
  Lowered.rlim_cur = rlim_t(High) - 16;  // room below for the run's own pipes
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &Lowered), 0);
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  bool Started = RunProcess(u"sh -c \"ls /proc/$$/fd\"", u"/", "", Out, Err, Code);
  ::setrlimit(RLIMIT_NOFILE, &Limit);
  ::close(High);
  ASSERT_TRUE(Started);
  EXPECT_EQ(Out.View(), "0\n1\n2\n") << "descriptor " << High << " lies above the soft limit " << Lowered.rlim_cur;
}

TEST(RunProcessPosix, InputTheChildRefusesRaisesNoSigpipe) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when\nclose-in\nsleep 50\nexit 0\n");
  // SIGPIPE as most programs have it: it would end this process.
  struct sigaction Old, Default {};
  Default.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &Default, &Old);
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  bool Started = RunProcess(u"svn ls", u"/", std::string(4 << 20, 'x'), Out, Err, Code);
  sigset_t Pending;
  sigemptyset(&Pending);
  sigpending(&Pending);
  sigaction(SIGPIPE, &Old, nullptr);
  ASSERT_TRUE(Started);
  EXPECT_EQ(Code, 0u);
  EXPECT_FALSE(sigismember(&Pending, SIGPIPE));
}

TEST(RunProcessPosix, ChildThatWritesMuchBeforeReadingGetsAllItsInput) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when\nout-pattern 4000000\nread-stdin\n");
  const std::string Input = qptest::TSvnDouble::Pattern(7, 3000000);
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  ASSERT_TRUE(RunProcess(u"svn ls", u"/", Input, Out, Err, Code));
  EXPECT_EQ(Out.Length(), 4000000u);
  auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_TRUE(Calls[0].Input == Input);
}

TEST(RunProcessPosix, HostThatLetsTheSystemReapGetsUnknownExitCode) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when\nout x\nsleep 20\nexit 3\n");
  struct sigaction Old, Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &Ignore, &Old);
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  bool Started = RunProcess(u"svn ls", u"/", "", Out, Err, Code);
  sigaction(SIGCHLD, &Old, nullptr);
  ASSERT_TRUE(Started);
  EXPECT_EQ(Out.View(), "x");
  EXPECT_EQ(Code, kUnknownExitCode);
}

TEST(RunProcessPosix, RelativeProgramPathIsTakenFromTheCallersFolder) {
  qptest::TSvnDouble Svn;
  char Here[4096];
  ASSERT_TRUE(::getcwd(Here, sizeof Here));
  ASSERT_EQ(::chdir(qptest::TSvnDouble::ProgramFolder().c_str()), 0);
  AnsiString Out, Err;
  std::uint32_t Code = 77;
  bool Started = RunProcess(u"./svn info", u"/", "", Out, Err, Code);
  ASSERT_EQ(::chdir(Here), 0);
  EXPECT_TRUE(Started);
  ASSERT_EQ(Svn.Calls().size(), 1u);
  EXPECT_EQ(Svn.Calls()[0].Folder, "/");
}

}  // namespace
