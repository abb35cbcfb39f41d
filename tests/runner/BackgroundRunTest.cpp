// Background runs against the svn test double, on every system: what they
// capture, that looking at them never waits, and that ending one, or letting
// it go, leaves no process, handle or temporary file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ProcessTable.h"
#include "frame/CodePage.h"
#include "runner/BackgroundRun.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"
#include "support/SvnDouble.h"

namespace {

using namespace qp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;


// Polls in short slices and tests the limit only after a slice in which the run had not ended, so
// the wait can pass Limit by about one slice. On false the run is still going, and the caller
// still owns it.
bool EndsWithin(TBackgroundRun& Run, Clock::duration Limit) {
  const auto Until = Clock::now() + Limit;
  while (!Run.AwaitEnd(20))
    if (Clock::now() > Until) return false;
  return true;
}


class BackgroundRunTest : public testing::Test {
 protected:
  std::u16string Folder() const { return Utf8ToWide(Svn.Folder()); }
  // Runs after a failed assertion too, and before Svn is destroyed, so a double that sleeps for 20
  // seconds does not live on into the next test.
  void TearDown() override { faulttest::KillDoubleProcesses(); }
  qptest::TSvnDouble Svn;
};

TEST_F(BackgroundRunTest, CapturesBothStreamsTheExitCodeAndTheInput) {
  // The first section answers "svn ls" with 3,000,000 patterned bytes, a warning on the error
  // stream and exit code 3; the second answers "svn cat" with a zero byte and a CR LF, which must
  // come through unchanged.
  Svn.Scenario(
      "when ls\nread-stdin\nout-pattern 3000000\nerr warning\\n\nexit 3\n"
      "when cat\nout \\0bytes\\r\\n\n");
  // Counted before the first run and compared after both blocks have closed, since each run gives
  // up what it holds only when its pointer goes out of scope.
  const std::size_t Descriptors = faulttest::OpenDescriptorCount();
  {
    auto Run = TBackgroundRun::Start(u"svn ls x", Folder(), "secret\n");
    ASSERT_TRUE(Run);
    ASSERT_TRUE(EndsWithin(*Run, 20s));
    EXPECT_EQ(Run->ExitCode(), 3u);
    std::string Out, Err;
    ASSERT_TRUE(Run->ReadOutput(4000000, Out));
    EXPECT_TRUE(Out == qptest::TSvnDouble::Pattern(0, 3000000)) << "the output arrives whole and exact";
    ASSERT_TRUE(Run->ReadErrors(100, Err));
    EXPECT_EQ(Err, "warning\n");
    // One byte below the 3,000,000 captured: the read is refused as a whole, not cut short. Out
    // still holds the earlier read here, so finding it empty shows that a refused read clears it.
    EXPECT_FALSE(Run->ReadOutput(2999999, Out)) << "more than the limit";
    EXPECT_TRUE(Out.empty());
    ASSERT_EQ(Svn.Calls().size(), 1u);
    EXPECT_EQ(Svn.Calls()[0].Input, "secret\n") << "the input, then its end";
    EXPECT_EQ(Svn.Calls()[0].Folder, fs::canonical(Svn.Folder()).string());
  }
  {
    auto Run = TBackgroundRun::Start(u"svn cat", Folder(), "");
    ASSERT_TRUE(Run && EndsWithin(*Run, 20s));
    std::string Out;
    EXPECT_EQ(Run->ExitCode(), 0u);
    ASSERT_TRUE(Run->ReadOutput(100, Out));
    // The length is given because the text begins with a zero byte; without it the expected string
    // would be empty.
    EXPECT_EQ(Out, std::string("\0bytes\r\n", 8));
  }
  EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());
  EXPECT_TRUE(faulttest::ChildProcesses().empty()) << "a run that was let go left a process";
  EXPECT_EQ(faulttest::OpenDescriptorCount(), Descriptors);
}

TEST_F(BackgroundRunTest, LookingNeverWaitsAndEndingLeavesNothing) {
  Svn.Scenario("when\nout partial\\n\nholder 20000\nsleep 20000\n");
  // A failed ASSERT inside this lambda leaves only the lambda, so the test goes on with the next
  // call.
  const auto RunAndEnd = [&](bool Explicit) {
    SCOPED_TRACE(Explicit ? "ended" : "let go");
    auto Run = TBackgroundRun::Start(u"svn ls -v", Folder(), "");
    ASSERT_TRUE(Run);
    // Both processes must exist before the run is ended, or the later checks could pass without a
    // grandchild ever having been there to clean up.
    ASSERT_TRUE(faulttest::Within(faulttest::kStartLimit, [] { return faulttest::DoubleProcesses().size() == 2; }))
        << "child and grandchild";
    // One starting point serves two bounds: the looks must be done within 1 s, and ending and
    // release within 3 s. Both lie far below the 20 s the double sleeps, so waiting for it would
    // fail the test.
    const auto Before = Clock::now();
    EXPECT_FALSE(Run->Ended());
    EXPECT_FALSE(Run->AwaitEnd(50));
    EXPECT_LT(Clock::now() - Before, 1s);
    std::string Out;
    EXPECT_FALSE(Run->ReadOutput(100, Out)) << "nothing to read before the end";
    if (Explicit) {
      Run->End();
      EXPECT_TRUE(Run->Ended());
      EXPECT_EQ(Run->ExitCode(), kCancelledExitCode);
    }
    // In the "let go" case this is the only thing that ends the processes; after an explicit End
    // it just releases the run.
    Run.reset();
    EXPECT_LT(Clock::now() - Before, 3s);
    EXPECT_TRUE(faulttest::DoubleProcesses().empty()) << "the child or its grandchild lives on";
    EXPECT_TRUE(faulttest::ChildProcesses().empty()) << "a child of ours, or its zombie, is left";
    EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());
  };
  // Under Wine the first few runs with a job and a grandchild leave a few
  // handles of the system's own open for good: the count is taken after them.
  RunAndEnd(true);
  RunAndEnd(false);
  RunAndEnd(true);
  const std::size_t Descriptors = faulttest::OpenDescriptorCount();
  // Both ways of ending are repeated and the count is compared after each, so a leak of even one
  // descriptor shows in the round that caused it.
  for (bool Explicit : {true, false, true, false}) {
    RunAndEnd(Explicit);
    EXPECT_EQ(faulttest::OpenDescriptorCount(), Descriptors);
  }
}

TEST_F(BackgroundRunTest, AChildThatEndsTakesWhatItLeftRunningWithIt) {
  Svn.Scenario("when\nout done\\n\nholder 20000\n");
  auto Run = TBackgroundRun::Start(u"svn ls", Folder(), "");
  // The limit is half the holder's 20 s, so a run that waited for the holder as well as the child
  // would fail here.
  ASSERT_TRUE(Run && EndsWithin(*Run, 10s));
  EXPECT_EQ(Run->ExitCode(), 0u);
  std::string Out;
  ASSERT_TRUE(Run->ReadOutput(100, Out));
  EXPECT_EQ(Out, "done\n");
  // Run is still in scope, so it was the end of the child, not the destructor, that removed the
  // holder.
  EXPECT_TRUE(faulttest::DoubleProcesses().empty()) << "the holder outlived its run";
}

TEST_F(BackgroundRunTest, NoChildNoRun) {
  const std::size_t Descriptors = faulttest::OpenDescriptorCount();
  EXPECT_FALSE(TBackgroundRun::Start(u"quillpost-no-such-program ls", Folder(), ""));
  EXPECT_FALSE(TBackgroundRun::Start(u"", Folder(), ""));
  // One byte more than the allowed input. The program does exist here, so the empty call list
  // below shows that the refusal came before any child ran.
  EXPECT_FALSE(TBackgroundRun::Start(u"svn ls", Folder(), std::string(TBackgroundRun::kMaxInput + 1, 'x')));
  EXPECT_TRUE(Svn.Calls().empty());
  EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());
  EXPECT_EQ(faulttest::OpenDescriptorCount(), Descriptors);
}

// Files that a host killed mid-start left: those of processes that are gone
// are removed, those of running ones stay.
TEST_F(BackgroundRunTest, StaleFilesOfHostsThatAreGoneAreRemoved) {
  const fs::path Temp(WideToUtf8(TempFolder()));
  // A process id far above what systems hand out, and two that run: ours and
  // the double started below.
  Svn.Scenario("when\nsleep 20000\n");
  // Kept until the end of the test: the double's process id must belong to a running process while
  // the stale files are sorted out.
  auto Running = TBackgroundRun::Start(u"svn ls", Folder(), "");
  ASSERT_TRUE(Running);
  ASSERT_TRUE(faulttest::Within(faulttest::kStartLimit, [] { return faulttest::DoubleProcesses().size() == 1; }));
  const std::string Live = std::to_string(faulttest::DoubleProcesses()[0]);
  // Two files of an id that is gone, one of a running id, and one whose id is not a number and so
  // must be left alone.
  const std::string Names[] = {"quillpost-bg-4000000000-1.out", "quillpost-bg-4000000000-1.err",
                               "quillpost-bg-" + Live + "-1.out", "quillpost-bg-x-1.out"};
  for (const std::string& Name : Names) std::ofstream(Temp / Name) << "left";
  RemoveStaleBackgroundFiles();
  EXPECT_FALSE(fs::exists(Temp / Names[0]));
  EXPECT_FALSE(fs::exists(Temp / Names[1]));
  EXPECT_TRUE(fs::exists(Temp / Names[2])) << "its host still runs";
  EXPECT_TRUE(fs::exists(Temp / Names[3])) << "not one of ours";
  // Removing a file that is already gone is no error, so the same loop serves the two that were
  // deleted and the two that stayed.
  for (const std::string& Name : Names) fs::remove(Temp / Name);
}

// Files that an ended host of our own process id left under the names this
// process gives its runs: a run that meets one removes it and starts.
TEST_F(BackgroundRunTest, AFileLeftUnderOurOwnIdIsRemovedAndTheRunStarts) {
  const fs::path Temp(WideToUtf8(TempFolder()));
  const std::string Own = std::to_string(static_cast<unsigned long>(::getpid()));
  std::vector<fs::path> Planted;
  // The test does not know which number the next run takes, so it plants both endings for 1 to
  // 400, 800 files in all.
  for (int N = 1; N <= 400; ++N)
    for (const char* End : {".out", ".err"}) {
      Planted.push_back(Temp / ("quillpost-bg-" + Own + "-" + std::to_string(N) + End));
      std::ofstream(Planted.back()) << "left";
    }
  // Output and exit code differ from the planted "left", so reading an old file in place of the
  // run's own would show.
  Svn.Scenario("when\nout fresh\nexit 4\n");
  for (int Run = 0; Run < 2; ++Run) {
    auto Started = TBackgroundRun::Start(u"svn ls", Folder(), "");
    ASSERT_TRUE(Started) << Run;
    ASSERT_TRUE(EndsWithin(*Started, 20s));
    EXPECT_EQ(Started->ExitCode(), 4u);
    std::string Out;
    ASSERT_TRUE(Started->ReadOutput(100, Out));
    EXPECT_EQ(Out, "fresh");
  }
  for (const fs::path& Path : Planted) fs::remove(Path);
}

}  // namespace
