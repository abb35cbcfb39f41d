// Cancelling a run: how often the runner asks, and what a cancelled run
// answers, for children that are quiet, that write steadily or that flood.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "frame/CodePage.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace {

using namespace qp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The check under test, as the desktop layer would answer it: yes from the
// moment of the request on. Runs, and is asked, on the test's thread only.
Clock::time_point gRequestAt = Clock::time_point::max();
int gChecks = 0;
bool CheckRequest() {
  ++gChecks;
  return Clock::now() >= gRequestAt;
}

class CancelTest : public testing::Test {
 protected:
  void SetUp() override {
    gRequestAt = Clock::time_point::max();
    gChecks = 0;
    FPrevious = SetCancelCheck(CheckRequest);
  }
  void TearDown() override { SetCancelCheck(FPrevious); }
  std::u16string Folder() const { return Utf8ToWide(Svn.Folder()); }

  qptest::TSvnDouble Svn;
  TCancelCheck FPrevious = nullptr;
};

// Keeps the first bytes of what it is handed and counts the rest.
class TPrefixSink final : public TOutputSink {
 public:
  void Write(const char* Bytes, std::size_t Length) override {
    if (Kept.size() < 64) Kept.append(Bytes, std::min<std::size_t>(Length, 64 - Kept.size()));
    Total += Length;
  }
  std::string Kept;
  std::size_t Total = 0;
};

struct TChild {
  const char* Name;
  const char* Steps;    // after "out partial\n"
  bool Floods = false;  // too much to capture whole: streamed to a sink only
};

// A quiet child, one that writes a line every few milliseconds (a check made
// only when the pipes are quiet would never come), and one that floods. Each
// would end by itself after some seconds, so a run that misses the cancel
// fails instead of hanging.
const TChild kChildren[] = {
    {"quiet", "sleep 4000\n"},
    {"writing steadily", "repeat 1000\nout line\\n\nsleep 4\nend\n"},
    {"flooding", "out-repeat 8000000000 x\n", true},
};

TEST_F(CancelTest, ACancelledRunAnswersStartedWithTheCancelCodeAndWhatCame) {
  for (const TChild& Child : kChildren) {
    for (bool ToSink : {false, true}) {
      // A request standing before the run, and one that comes while it runs.
      for (auto Delay : {0ms, 250ms}) {
        SCOPED_TRACE(std::string(Child.Name) + (ToSink ? ", sink" : ", capture") + ", after " +
                     std::to_string(Delay.count()) + " ms");
        Svn.Scenario(std::string("when\nout partial\\n\n") + Child.Steps);
        const auto Start = Clock::now();
        gRequestAt = Start + Delay;
        std::uint32_t Code = 12345;
        bool Started;
        std::string Out;
        if (ToSink) {
          TPrefixSink OutSink, ErrSink;
          Started = RunProcess(u"svn ls -v", Folder(), "", OutSink, ErrSink, Code);
          Out = OutSink.Kept;
        } else if (Child.Floods) {
          continue;
        } else {
          AnsiString OutText, ErrText;
          Started = RunProcess(u"svn ls -v", Folder(), "", OutText, ErrText, Code);
          Out = std::string(OutText.View().substr(0, 64));
        }
        const auto LateMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gRequestAt).count();
        EXPECT_TRUE(Started);
        EXPECT_EQ(Code, kCancelledExitCode);
        EXPECT_EQ(Out.substr(0, 8), "partial\n");
        EXPECT_LT(LateMs, 1000) << "ms from the request to the return";
        EXPECT_FALSE(PlainSuccess(Started, Code));
      }
    }
  }
}

TEST_F(CancelTest, TheCheckIsAskedAtLeastEveryHundredMilliseconds) {
  // Each child runs for about 600 ms and is never cancelled.
  const TChild Children[] = {
      {"quiet", "sleep 600\n"},
      {"writing steadily", "repeat 200\nout line\\n\nsleep 3\nend\n"},
      {"flooding, pausing", "repeat 6\nout-repeat 20000000 x\nsleep 100\nend\n"},
  };
  for (const TChild& Child : Children) {
    SCOPED_TRACE(Child.Name);
    Svn.Scenario(std::string("when\nout partial\\n\n") + Child.Steps + "exit 3\n");
    gChecks = 0;
    TPrefixSink Out, Err;
    std::uint32_t Code = 0;
    const auto Start = Clock::now();
    ASSERT_TRUE(RunProcess(u"svn ls -v", Folder(), "", Out, Err, Code));
    const auto Took = Clock::now() - Start;
    EXPECT_EQ(Code, 3u);
    EXPECT_GE(gChecks, int(Took / 100ms)) << "over " << std::chrono::duration<double>(Took).count() << " s";
  }
}

}  // namespace
