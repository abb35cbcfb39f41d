// A cancelled run, and a host killed outright, leave nothing behind on
// POSIX: no child of ours (not even an unreaped one), no member of the
// child's process group, no grandchild, no descriptor.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessTable.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Processes ended from outside (with their host) take a moment to leave the
// table. A run that returned has ended all it started: checked at once.
using faulttest::Within;

bool DoubleGoneWithin(Clock::duration Limit) {
  return Within(Limit, [] { return faulttest::DoubleProcesses().empty(); });
}

// The cancel check: after a while, notes which doubles run and in which
// groups, then cancels, or raises as a faulty check would.
Clock::time_point gRequestAt;
bool gRaise = false;
std::vector<faulttest::TProcessId> gSeen;
std::vector<long> gGroups;

bool CancelAfterAWhile() {
  if (Clock::now() < gRequestAt) return false;
  gSeen = faulttest::DoubleProcesses();
  for (faulttest::TProcessId Pid : gSeen) gGroups.push_back(faulttest::ProcessGroupOf(Pid));
  if (gRaise) throw std::runtime_error("cancel check failed");
  return true;
}

class TDiscardSink final : public qp::TOutputSink {
 public:
  void Write(const char*, std::size_t) override {}
};

struct TCase {
  const char* Name;
  const char* Steps;     // each ends by itself after a while, so a missed cancel fails rather than hangs
  std::size_t Processes; // doubles alive when the cancel comes: the child and its grandchild
  bool ToSink;
  bool CheckRaises;
};

const TCase kCases[] = {
    {"a child that hangs", "out partial\\n\nsleep 20000\n", 1, false, false},
    {"a grandchild that holds the pipes", "out partial\\n\nholder 20000\nsleep 20000\n", 2, false, false},
    {"a grandchild that floods the pipes", "out partial\\n\nflood 20000\nsleep 20000\n", 2, true, false},
    {"a cancel check that raises", "out partial\\n\nholder 20000\nsleep 20000\n", 2, false, true},
};

TEST(CancelFaults, ACancelledRunLeavesNoProcessGroupGrandchildOrDescriptor) {
  const qp::TCancelCheck Previous = qp::SetCancelCheck(CancelAfterAWhile);
  for (const TCase& Case : kCases) {
    SCOPED_TRACE(Case.Name);
    qptest::TSvnDouble Svn;
    Svn.Scenario(std::string("when\n") + Case.Steps);
    const std::size_t Descriptors = faulttest::OpenDescriptorCount();
    gSeen.clear();
    gGroups.clear();
    gRaise = Case.CheckRaises;
    gRequestAt = Clock::now() + 300ms;

    qp::AnsiString Output, Errors;
    TDiscardSink OutSink, ErrSink;
    std::uint32_t Code = 12345;
    bool Started = false, Raised = false;
    try {
      Started = Case.ToSink ? qp::RunProcess(u"svn ls -v", qp::Utf8ToWide(Svn.Folder()), "", OutSink, ErrSink, Code)
                            : qp::RunProcess(u"svn ls -v", qp::Utf8ToWide(Svn.Folder()), "", Output, Errors, Code);
    } catch (const std::runtime_error&) {
      Raised = true;
    }
    const auto LateMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gRequestAt).count();

    EXPECT_LT(LateMs, 1000) << "ms from the request to the return";
    if (Case.CheckRaises) {
      EXPECT_TRUE(Raised);
      EXPECT_EQ(Code, qp::kSignalExitBase + SIGKILL) << "ended as on a sink error";
    } else {
      EXPECT_TRUE(Started);
      EXPECT_EQ(Code, qp::kCancelledExitCode);
    }
    EXPECT_EQ(gSeen.size(), Case.Processes) << "doubles alive at the cancel";
    EXPECT_TRUE(faulttest::ChildProcesses().empty()) << "a child of ours, or its zombie, is left";
    EXPECT_TRUE(faulttest::DoubleProcesses().empty()) << "a double outlived the cancel";
    for (long Group : gGroups) {
      EXPECT_NE(Group, 0);
      EXPECT_FALSE(faulttest::GroupLives(Group)) << "process group " << Group << " lives on";
    }
    EXPECT_EQ(faulttest::OpenDescriptorCount(), Descriptors);
    faulttest::KillDoubleProcesses();  // a failure above leaves nothing to the next case
  }
  qp::SetCancelCheck(Previous);
}

// A host killed by SIGKILL while its svn child runs: the child goes with it.
TEST(CancelFaults, AHostKilledOutrightLeavesNoChild) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when\nsleep 20000\n");
  std::string Program = QP_HANGING_RUN_HOST;
  char* Argv[] = {Program.data(), nullptr};
  pid_t Host;
  ASSERT_EQ(::posix_spawn(&Host, Program.c_str(), nullptr, nullptr, Argv, environ), 0);

  Within(faulttest::kStartLimit, [] { return !faulttest::DoubleProcesses().empty(); });
  const std::vector<faulttest::TProcessId> Running = faulttest::DoubleProcesses();
  ::kill(Host, SIGKILL);
  int Status = 0;
  ::waitpid(Host, &Status, 0);
  ASSERT_EQ(Running.size(), 1u) << "the host's child did not start";
  EXPECT_TRUE(WIFSIGNALED(Status));

  EXPECT_TRUE(DoubleGoneWithin(1s)) << "the child outlived its host";
  faulttest::KillDoubleProcesses();
}

// A host killed by SIGKILL while its background runs list ahead: they go
// with it, and no temporary file of theirs is left.
TEST(CancelFaults, AHostKilledOutrightLeavesNoBackgroundRunAndNoFile) {
  qptest::TSvnDouble Svn;
  const std::string Root = "svn://server/repo/trunk";
  Svn.Scenario("when ls --xml " + Root + "@\n" +
               qptest::OutStep(qptest::XmlListing(Root, {{"a", true}, {"b", true}, {"c", true}, {"d", true},
                                                         {"e", true}})) +
               "when ls --xml\nsleep 20000\nwhen ls\nout trunk/\\n\n");
  const std::string Temp = Svn.PathIn("temp");
  std::filesystem::create_directory(Temp);
  ::setenv("TMPDIR", Temp.c_str(), 1);  // the host's temporary folder, ours to look into
  std::string Program = QP_LISTING_AHEAD_HOST;
  std::string Url = Root;
  char* Argv[] = {Program.data(), Url.data(), nullptr};
  pid_t Host;
  ASSERT_EQ(::posix_spawn(&Host, Program.c_str(), nullptr, nullptr, Argv, environ), 0);
  ::unsetenv("TMPDIR");

  // The listing, then two background runs (four folders and one), each
  // counted once it has logged its call and shows as the double.
  const auto Background = [&] {
    std::size_t Calls = 0;
    for (const std::string& Line : Svn.CallLines()) Calls += Line.find("--non-interactive") != std::string::npos;
    return Calls;
  };
  Within(faulttest::kStartLimit, [&] { return Background() == 2 && faulttest::DoubleProcesses().size() == 2; });
  const std::size_t Running = faulttest::DoubleProcesses().size();
  ::kill(Host, SIGKILL);
  int Status = 0;
  ::waitpid(Host, &Status, 0);
  ASSERT_EQ(Running, 2u) << "the background runs did not start";
  EXPECT_TRUE(WIFSIGNALED(Status));

  EXPECT_TRUE(DoubleGoneWithin(1s)) << "a background run outlived its host";
  EXPECT_TRUE(std::filesystem::is_empty(Temp)) << "a background run's file is left";
  faulttest::KillDoubleProcesses();
}

}  // namespace
