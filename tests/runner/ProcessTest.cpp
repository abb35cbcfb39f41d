// RunProcess against the svn test double, on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ProcessTable.h"
#include "TestOs.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "runner/BackgroundRun.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace {

using namespace qp;
using qptest::TSvnDouble;

struct TRun {
  bool Started = false;
  AnsiString Out, Err;
  std::uint32_t Code = 12345;
};

class RunProcessTest : public testing::Test {
 protected:
  std::u16string Folder() const { return Utf8ToWide(Svn.Folder()); }
  TRun Run(std::u16string_view Line, std::string_view Input = {}) {
    TRun R;
    R.Started = RunProcess(Line, Folder(), Input, R.Out, R.Err, R.Code);
    return R;
  }
  TSvnDouble Svn;
};

// The child's environment is the host's with the tunnel's settings: a plink
// named in SVN_SSH gets -batch (its console has no window, so it could only
// wait), a background run also SSH_ASKPASS_REQUIRE=never; the rest arrives
// as it was.
TEST_F(RunProcessTest, TheChildGetsTheHostsEnvironmentWithTheTunnelsSettings) {
  const qptest::TScopedVariable Plink("SVN_SSH", "plink -P 2222");
  const qptest::TScopedVariable Askpass("SSH_ASKPASS_REQUIRE", nullptr);
  const qptest::TScopedVariable Other("QP_UNRELATED_VARIABLE", "kept as it was");
  Svn.Scenario("when\nenv SVN_SSH\nenv SSH_ASKPASS_REQUIRE\nenv QP_UNRELATED_VARIABLE\n");
  const TRun R = Run(u"svn info");
  ASSERT_TRUE(PlainSuccess(R.Started, R.Code));
  EXPECT_EQ(R.Out.View(), "plink -batch -P 2222\n(unset)\nkept as it was\n");

  auto Background = TBackgroundRun::Start(u"svn info", Folder(), "");
  ASSERT_TRUE(Background);
  ASSERT_TRUE(Background->AwaitEnd(30000));
  std::string Out;
  ASSERT_TRUE(Background->ReadOutput(1000, Out));
  EXPECT_EQ(Out, "plink -batch -P 2222\nnever\nkept as it was\n");
}

TEST_F(RunProcessTest, MissingProgramLeavesTheCallersValues) {
  for (std::u16string Line : {u"qp-no-such-program ls", u"", u"   "}) {
    AnsiString Out("kept out"), Err("kept err");
    std::uint32_t Code = 42;
    EXPECT_FALSE(RunProcess(Line, Folder(), "", Out, Err, Code));
    EXPECT_EQ(Out.View(), "kept out");
    EXPECT_EQ(Err.View(), "kept err");
    EXPECT_EQ(Code, 42u);
  }
  // A working folder that does not exist starts nothing either.
  Svn.Scenario("when\nout ran\n");
  AnsiString Out("kept out"), Err("kept err");
  std::uint32_t Code = 42;
  EXPECT_FALSE(RunProcess(u"svn info", Utf8ToWide(Svn.PathIn("no such folder")), "", Out, Err, Code));
  EXPECT_EQ(Out.View(), "kept out");
  EXPECT_EQ(Err.View(), "kept err");
  EXPECT_EQ(Code, 42u);
  EXPECT_TRUE(Svn.Calls().empty());
}

TEST_F(RunProcessTest, ImmediateExitEmptiesTheOutputs) {
  Svn.Scenario("when\nexit 5\n");
  AnsiString Out("old out"), Err("old err");
  std::uint32_t Code = 0;
  ASSERT_TRUE(RunProcess(u"svn info", Folder(), "", Out, Err, Code));
  EXPECT_TRUE(Out.Empty());
  EXPECT_TRUE(Err.Empty());
  EXPECT_EQ(Code, 5u);
}

TEST_F(RunProcessTest, QuickChildHasAllOfItsOutputCaptured) {
  Svn.Scenario("when\nout Path: .\\nURL: svn://h/r\\n\nerr warn\\n\nexit 0\n");
  TRun R = Run(u"svn info");
  ASSERT_TRUE(R.Started);
  EXPECT_EQ(R.Out.View(), "Path: .\nURL: svn://h/r\n");
  EXPECT_EQ(R.Err.View(), "warn\n");
  EXPECT_EQ(R.Code, 0u);
}

TEST_F(RunProcessTest, LargeOutputArrivesWholeAndInOrder) {
  // Far beyond any pipe buffer and the read chunk, with NUL bytes in it.
  constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
  Svn.Scenario("when cat\nout-pattern " + std::to_string(kSize) + "\nerr-pattern 100000\n");
  TRun R = Run(u"svn cat x");
  ASSERT_TRUE(R.Started);
  ASSERT_EQ(R.Out.Length(), kSize);
  EXPECT_TRUE(R.Out.View() == TSvnDouble::Pattern(0, kSize));
  EXPECT_TRUE(R.Err.View() == TSvnDouble::Pattern(0, 100000));
}

TEST_F(RunProcessTest, ErrorAndOutputNeverMix) {
  Svn.Scenario("when\nrepeat 2000\nout o\nerr E\nend\nout-repeat 50000 OUT\nerr-repeat 50000 ERR\n");
  TRun R = Run(u"svn ls");
  ASSERT_TRUE(R.Started);
  EXPECT_EQ(R.Out.View(), std::string(2000, 'o') + [] {
    std::string s;
    for (int i = 0; i < 50000; ++i) s += "OUT";
    return s;
  }());
  EXPECT_EQ(R.Err.View(), std::string(2000, 'E') + [] {
    std::string s;
    for (int i = 0; i < 50000; ++i) s += "ERR";
    return s;
  }());
}

// A child that dies keeps what it wrote before, and its end gives a defined
// code: 128 + the signal's number, the system's code for a crash.
TEST_F(RunProcessTest, DeathBySignalAndCrashGiveDefinedCodes) {
  const struct {
    const char* Step;
    std::uint32_t Code;
  } Cases[] = {{"signal 9", kSignalExitBase + 9},
               {"signal 15", kSignalExitBase + 15},
               {"crash", faulttest::kCrashExitCode},
               {"exit 255", 255}};
  for (const auto& C : Cases) {
    Svn.Scenario(std::string("when\nout partial\n") + C.Step + "\n");
    TRun R = Run(u"svn ls");
    ASSERT_TRUE(R.Started) << C.Step;
    EXPECT_EQ(R.Code, C.Code) << C.Step;
    EXPECT_EQ(R.Out.View(), "partial") << C.Step;
  }
}

TEST_F(RunProcessTest, RunRulesJudgeExitCodeAndErrorOutput) {
  struct {
    const char* Scenario;
    bool Plain, Clean;
  } Cases[] = {
      {"when\nout listing\\n\n", true, true},
      {"when\nerr x\n", true, false},  // one byte on standard error
      {"when\nexit 1\n", false, false},
      {"when\nerr svn: E170000\\n\nexit 1\n", false, false},
  };
  for (const auto& C : Cases) {
    Svn.Scenario(C.Scenario);
    TRun R = Run(u"svn ls");
    ASSERT_TRUE(R.Started);
    EXPECT_EQ(PlainSuccess(R.Started, R.Code), C.Plain) << C.Scenario;
    EXPECT_EQ(CleanSuccess(R.Started, R.Code, R.Err.Length()), C.Clean) << C.Scenario;
  }
  EXPECT_FALSE(PlainSuccess(false, 0));
  EXPECT_FALSE(CleanSuccess(false, 0, 0));
}

TEST_F(RunProcessTest, ChildThatReadsItsInputToTheEndReturns) {
  Svn.Scenario("when\nerr Password for 'alice': \nread-stdin\nerr \\nsvn: E215004: No more credentials\\n\nexit 1\n");
  for (std::string Input : {std::string(), std::string("secret\n"), std::string("a\0b", 3), std::string(300000, 'i')}) {
    Svn.ClearCalls();
    TRun R = Run(u"svn ls", Input);
    ASSERT_TRUE(R.Started);
    EXPECT_EQ(R.Code, 1u);
    auto Calls = Svn.Calls();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0].ReadInput);
    EXPECT_EQ(Calls[0].Input, Input);  // an empty Input writes nothing
  }
}

TEST_F(RunProcessTest, EachQuotedArgumentArrivesAsOneExactWord) {
  Svn.Scenario("when\nexit 0\n");
  const std::string Marker = Svn.PathIn("ran");
  const std::string Words[] = {
      "svn://host/repo/with blank/x",
      "say \"hi\" \"",
      "C:\\dir\\",
      "back\\\\\"slash\\",
      "$(touch " + Marker + ")",
      "`touch " + Marker + "`",
      "; touch " + Marker,
      "| touch " + Marker,
      "&& touch " + Marker + " &",
      "*",
      "\xe6\x97\xa5\xe6\x9c\xac",  // Japanese, as UTF-8 (the tests' code page)
      "",
  };
  std::u16string Line = u"svn ls";
  for (const std::string& W : Words) Line += u" " + QuoteArgument(Utf8ToWide(W));
  TRun R = Run(Line);
  ASSERT_TRUE(R.Started);
  EXPECT_EQ(R.Code, 0u) << std::string(R.Err.View());
  auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  std::vector<std::string> Expected{"ls"};
  Expected.insert(Expected.end(), std::begin(Words), std::end(Words));
  EXPECT_EQ(Calls[0].Args, Expected);
  EXPECT_FALSE(std::filesystem::exists(Marker));
}

TEST_F(RunProcessTest, WorkingFolderIsTheChildsCurrentFolder) {
  Svn.Scenario("when\nexit 0\n");
  const std::string Sub = Svn.PathIn("a folder");
  std::filesystem::create_directory(Sub);
  TRun R;
  ASSERT_TRUE(RunProcess(u"svn info", Utf8ToWide(Sub), "", R.Out, R.Err, R.Code));
  auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_TRUE(runnertest::SameFolder(Calls[0].Folder, Sub)) << Calls[0].Folder << " vs " << Sub;
}

TEST_F(RunProcessTest, ChildThatClosesItsStreamsEarlyIsStillAwaited) {
  Svn.Scenario("when\nout early\nclose-out\nclose-err\nclose-in\nsleep 300\nexit 4\n");
  TRun R = Run(u"svn ls");
  ASSERT_TRUE(R.Started);
  EXPECT_EQ(R.Out.View(), "early");
  EXPECT_EQ(R.Code, 4u);
}

// A grandchild that holds the pipes open for ten minutes, longer than any test
// may take: a run that waited for it would end only at the test's limit. The
// run ends what the child left running before it returns, on every system.
TEST_F(RunProcessTest, GrandchildHoldingThePipesDoesNotHoldTheRun) {
  Svn.Scenario("when\nout before\nholder 600000\nexit 0\n");
  TRun R = Run(u"svn ls");
  const auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  const auto Holders = faulttest::StartedByDouble(Calls[0].Pid);
  faulttest::KillProcesses(Holders);  // leave nothing behind for the next test, should the check fail
  EXPECT_TRUE(Holders.empty()) << "holders alive when the run returned";
  ASSERT_TRUE(R.Started);
  EXPECT_EQ(R.Out.View(), "before");
  EXPECT_EQ(R.Code, 0u);
}

// Keeps the first 64 bytes of what arrives: a writer that never stops costs no memory.
class TFirstBytesSink final : public TOutputSink {
 public:
  void Write(const char* Bytes, std::size_t Length) override {
    if (First.size() < 64) First.append(Bytes, std::min<std::size_t>(Length, 64 - First.size()));
  }
  std::string First;
};

// A grandchild that writes on for ten minutes, longer than any test may take:
// a run that waited for the end of its output would end only at the test's
// limit. (On POSIX the writer stops once the reader has gone; under Windows it
// does not see that, and is ended here.)
TEST_F(RunProcessTest, GrandchildWritingOnAfterTheChildEndedDoesNotHoldTheRun) {
  Svn.Scenario("when\nout before\nflood 600000\nsleep 200\nexit 6\n");
  TFirstBytesSink Out, Err;
  std::uint32_t Code = 12345;
  const bool Started = RunProcess(u"svn ls", Folder(), "", Out, Err, Code);
  const auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  faulttest::KillProcesses(faulttest::StartedByDouble(Calls[0].Pid));
  ASSERT_TRUE(Started);
  EXPECT_EQ(Code, 6u);
  EXPECT_EQ(Out.First.substr(0, 6), "before");
}

class TThrowingSink final : public TOutputSink {
 public:
  void Write(const char*, std::size_t) override { throw std::runtime_error("sink full"); }
};

class TCountingSink final : public TOutputSink {
 public:
  void Write(const char*, std::size_t Length) override { Bytes += Length; }
  std::size_t Bytes = 0;
};

TEST_F(RunProcessTest, SinkErrorPassesOnAfterTheChildEnded) {
  Svn.Scenario("when cat\nout-pattern 1000000\nexit 3\nwhen ls\nout x\nhang\n");
  TThrowingSink Out;
  TCountingSink Err;
  std::size_t Before = 0;
  // The first round warms up what the system keeps for good; the later ones
  // must give back every handle they took.
  for (int Round = 0; Round < 3; ++Round) {
    if (Round == 1) Before = runnertest::OpenHandleCount();
    std::uint32_t Code = 12345;
    EXPECT_THROW(RunProcess(u"svn cat x", Folder(), "", Out, Err, Code), std::runtime_error);
    // The exit code was read on the way out: the child's own, when it ended
    // before the runner ended it, or that of the end the runner gave it.
    EXPECT_TRUE(Code == 3u || Code == kSignalExitBase + 9) << Code;
    // A child that would never end is ended, so the error still comes back.
    Code = 12345;
    EXPECT_THROW(RunProcess(u"svn ls", Folder(), "", Out, Err, Code), std::runtime_error);
    EXPECT_EQ(Code, kSignalExitBase + 9);
  }
  EXPECT_EQ(runnertest::OpenHandleCount(), Before);
}

// A leak of one handle per run shows after a few dozen runs as well as after many.
TEST_F(RunProcessTest, NoHandleOutlivesFortyRuns) {
  Svn.Scenario("when cat\nout-repeat 3000 data\nerr e\nexit 1\nwhen ls\nread-line\nout ok\n");
  // Warm-up: whatever the first run allocates for good (loader, locale) is
  // not a leak of the runner.
  Run(u"svn ls", "x\n");
  Run(u"qp-no-such-program");
  const std::size_t Before = runnertest::OpenHandleCount();
  ASSERT_GT(Before, 0u);
  for (int i = 0; i < 40; ++i) {
    TRun R = i % 10 == 9 ? Run(u"qp-no-such-program") : i % 2 ? Run(u"svn cat x") : Run(u"svn ls", "y\n");
    ASSERT_EQ(R.Started, i % 10 != 9) << i;
  }
  EXPECT_EQ(runnertest::OpenHandleCount(), Before);
}

// Wine starts a Linux program for CreateProcessW but gives no process handle
// to wait on: the failed wait must end the run instead of spinning in it.
TEST_F(RunProcessTest, FailedWaitEndsTheRun) {
  if (!runnertest::UnderWine()) GTEST_SKIP() << "needs Wine";
  TRun R = Run(u"Z:\\bin\\sh -c \"echo from-linux\"");
  if (!R.Started) GTEST_SKIP() << "this Wine does not start Linux programs";
  EXPECT_EQ(R.Code, kUnknownExitCode);
}

}  // namespace
