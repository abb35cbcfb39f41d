// Faults of the svn client across the plug-in: a child that crashes or is
// killed by a signal, one that hangs until the test kills it, one that writes
// gigabytes, one that closes its standard streams early, and one that prints a
// password prompt and waits. Each run must return, keep what came before the
// fault and what the plug-in already held, and leave no descriptor and no
// process behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "BrowserTestSupport.h"
#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "ProcessTable.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/Platform.h"
#include "frame/WideString.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TFault {
  const char* Name;
  const char* Steps;       // what the double does on every call
  bool HangsUntilKilled;   // the test kills it; else it must end by itself
  std::uint32_t ExitCode;  // as the runner reports it
  const char* Errors;      // standard error as the runner hands it on
};

const TFault kFaults[] = {
    {"crash", "out partial\\n\ncrash\n", false, faulttest::kCrashExitCode, ""},
    {"killed by SIGKILL", "out partial\\n\nsignal 9\n", false, qp::kSignalExitBase + 9, ""},
    {"terminated by SIGTERM", "out partial\\n\nsignal 15\n", false, qp::kSignalExitBase + 15, ""},
    {"hangs until killed", "out partial\\n\nhang\n", true, qp::kSignalExitBase + 9, ""},
    {"closes its streams early", "out partial\\n\nclose-out\nclose-err\nclose-in\nsleep 300\nexit 0\n", false, 0, ""},
    {"password prompt, waits for a line",
     "out partial\\n\nerr Password for 'alice': \nread-line\nerr svn: E170013: Unable to connect\\n\nexit 1\n", false,
     1, "Password for 'alice': svn: E170013: Unable to connect\n"},
    {"password prompt, waits for ever", "out partial\\n\nerr Password for 'alice': \nhang\n", true,
     qp::kSignalExitBase + 9, "Password for 'alice': "},
};

// The file a double that hangs on purpose leaves just before its hang.
std::string HangMark(const qptest::TSvnDouble& Svn) { return Svn.PathIn("hang-mark"); }

std::string EveryCall(const TFault& Fault, const qptest::TSvnDouble& Svn) {
  std::string Steps = Fault.Steps;
  const std::size_t Hang = Steps.rfind("hang\n");
  if (Hang != std::string::npos) Steps.insert(Hang, "mark " + HangMark(Svn) + "\n");
  return "when\n" + Steps;
}

// Kills the double each time it leaves the mark of a hang on purpose (Mark;
// empty when the case does not hang), and, so that no test can hang, after a
// time limit in any case, which then counts as a failure.
class TWatchdog {
 public:
  explicit TWatchdog(std::string Mark, std::chrono::seconds Limit = 30s)
      : FMark(fs::u8path(Mark)), FThread([this, Limit] { Watch(Limit); }) {}
  ~TWatchdog() {
    FDone = true;
    FThread.join();
  }
  bool HadToStepIn() const { return FSteppedIn; }

 private:
  void Watch(std::chrono::seconds Within) {
    const auto Limit = std::chrono::steady_clock::now() + Within;
    while (!FDone) {
      std::this_thread::sleep_for(20ms);
      std::error_code Error;
      if (!FMark.empty() && fs::exists(FMark, Error)) {
        // The mark goes first: only a double that reached its hang leaves the next one.
        fs::remove(FMark, Error);
        faulttest::KillDoubleProcesses();
      } else if (std::chrono::steady_clock::now() > Limit && faulttest::KillDoubleProcesses() > 0) {
        FSteppedIn = true;
      }
    }
  }
  fs::path FMark;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FSteppedIn{false};
  std::thread FThread;
};

// Descriptors and processes before a case, compared after it. Each test
// first runs its operation once without a fault, so that what the system
// opens on first use (Wine's services, the shell's desktop) is not counted.
class TLeftovers {
 public:
  TLeftovers() : FDescriptors(faulttest::OpenDescriptorCount()) {}
  void ExpectNone(const char* Case) const {
    EXPECT_EQ(faulttest::OpenDescriptorCount(), FDescriptors) << Case;
    EXPECT_TRUE(faulttest::ChildProcesses().empty()) << Case;
    EXPECT_TRUE(faulttest::DoubleProcesses().empty()) << Case;
  }

 private:
  std::size_t FDescriptors;
};

std::string Text(const qp::AnsiString& S) { return std::string(qp::AnsiView(S.Get())); }

void RunOnce(const qptest::TSvnDouble& Svn) {
  qp::AnsiString Output, Errors;
  std::uint32_t ExitCode = 0;
  qp::RunProcess(u"svn ls", qp::Utf8ToWide(Svn.Folder()), "", Output, Errors, ExitCode);
}

void OpenOnce() { qp::test::OpenRepository(u"svn://server/repo/trunk"); }

TEST(Faults, RunnerReturnsWithWhatCameBeforeTheFault) {
  {
    qptest::TSvnDouble Svn;
    RunOnce(Svn);
  }
  for (const TFault& Fault : kFaults) {
    qptest::TSvnDouble Svn;
    Svn.Scenario(EveryCall(Fault, Svn));
    TLeftovers Before;
    qp::AnsiString Output, Errors;
    std::uint32_t ExitCode = 12345;
    bool Started;
    bool SteppedIn;
    {
      TWatchdog Dog(Fault.HangsUntilKilled ? HangMark(Svn) : "");
      Started = qp::RunProcess(u"svn ls -v " + qp::QuoteArgument(u"svn://server/repo"), qp::Utf8ToWide(Svn.Folder()),
                               "", Output, Errors, ExitCode);
      SteppedIn = Dog.HadToStepIn();
    }
    EXPECT_FALSE(SteppedIn) << Fault.Name << ": the run did not end by itself";
    EXPECT_TRUE(Started) << Fault.Name;
    EXPECT_EQ(ExitCode, Fault.ExitCode) << Fault.Name;
    EXPECT_EQ(Text(Output), "partial\n") << Fault.Name;
    EXPECT_EQ(Text(Errors), Fault.Errors) << Fault.Name;
    // Only the run that exits 0 with nothing on standard error passes the callers' rule.
    EXPECT_EQ(qp::CleanSuccess(Started, ExitCode, Errors.Length()), Fault.ExitCode == 0) << Fault.Name;
    Before.ExpectNone(Fault.Name);
  }
}

TEST(Faults, RepositoryOpenedUnderAFaultIsMadeUnlisted) {
  {
    qptest::TSvnDouble Svn;
    OpenOnce();
  }
  for (const TFault& Fault : kFaults) {
    qp::ForgetListableUrls();  // each case opens as a freshly loaded module, probe included
    qptest::TSvnDouble Svn;
    Svn.Scenario(EveryCall(Fault, Svn));
    TLeftovers Before;
    {
      // Each of the two runs of the construction hangs once and is killed.
      TWatchdog Dog(Fault.HangsUntilKilled ? HangMark(Svn) : "");
      qp::TRef<qp::IRepository> Repository = qp::test::OpenRepository(u"svn://server/repo/trunk");
      ASSERT_TRUE(Repository) << Fault.Name;
      // Streams closed early after one line and exit 0 is a clean run, but its
      // one line is no whole listing: unlisted as well.
      EXPECT_FALSE(Repository->IsListed()) << Fault.Name;
      EXPECT_EQ(Repository->GetCount(), 0) << Fault.Name;
      // The parent's probe failed too, unless the run was clean.
      EXPECT_EQ(Repository->GetCapabilities(), Fault.ExitCode == 0 ? 5 : 1) << Fault.Name;
      EXPECT_FALSE(Dog.HadToStepIn()) << Fault.Name;
    }
    Before.ExpectNone(Fault.Name);
  }
}

std::string ReadWholeFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), {});
}

TEST(Faults, ListedRepositoryKeepsItsEntriesAndTheFilesItWouldReplace) {
  // Only the operation's own children count here: nothing is listed ahead of
  // the folder "sub" (the background runs' own cases are in the browser tests).
  const bool Ahead = qp::SetListingAhead(false);
  const std::string Good =
      "when ls --xml\n" +
      qptest::OutStep(qptest::XmlListing("svn://server/repo/trunk", {{"keep.txt", false, 12}, {"sub", true}})) +
      "when ls\nout trunk/\\n\n";
  {
    qptest::TSvnDouble Svn;
    OpenOnce();
  }
  for (const TFault& Fault : kFaults) {
    qp::ForgetListableUrls();  // each case opens as a freshly loaded module, probe included
    qptest::TSvnDouble Svn;
    Svn.Scenario(Good);
    const fs::path Target = fs::u8path(Svn.PathIn("target"));
    fs::create_directories(Target);
    std::ofstream(Target / "keep.txt", std::ios::binary) << "precious";
    TLeftovers Before;
    {
      qp::TRef<qp::IRepository> Repository = qp::test::OpenRepository(u"svn://server/repo/trunk");
      ASSERT_TRUE(Repository && Repository->IsListed()) << Fault.Name;
      ASSERT_EQ(Repository->GetCount(), 2) << Fault.Name;
      qp::TFileItem* First = Repository->GetItem(0);

      Svn.Scenario(EveryCall(Fault, Svn));
      TWatchdog Dog(Fault.HangsUntilKilled ? HangMark(Svn) : "");
      Repository->Refresh();
      // Even a clean run's one line is no whole listing: the entries stay.
      EXPECT_FALSE(Repository->IsListed()) << Fault.Name;
      EXPECT_EQ(Repository->GetCount(), 2) << Fault.Name;
      EXPECT_EQ(Repository->GetItem(0), First) << Fault.Name;
      EXPECT_EQ(qp::test::NameUtf8(*First), "keep.txt") << Fault.Name;

      qp::AnsiRef Content = nullptr;
      Repository->ReadContent(First, &Content);  // only a run that exited with 0 delivered the file
      EXPECT_EQ(qp::AnsiView(Content), Fault.ExitCode == 0 ? "partial\n" : "") << Fault.Name;
      qp::AnsiRelease(Content);

      if (Fault.ExitCode != 0) {
        // A failed copy run leaves the file it would replace as it was.
        qp::WideString Folder(Target.u16string());
        Repository->CopyFileTo(First, Folder.Get());
      }
      EXPECT_FALSE(Dog.HadToStepIn()) << Fault.Name;
    }
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Target)) Names.push_back(E.path().filename().string());
    EXPECT_EQ(Names, std::vector<std::string>{"keep.txt"}) << Fault.Name;
    EXPECT_EQ(ReadWholeFile(Target / "keep.txt"), "precious") << Fault.Name;
    Before.ExpectNone(Fault.Name);
  }
  qp::SetListingAhead(Ahead);
}

// Counts what arrives and compares it with the repeated text as it comes.
class TCheckingSink final : public qp::TOutputSink {
 public:
  // Unit repeated to a little over the runner's largest piece, so that any
  // piece compares with one stretch of it.
  explicit TCheckingSink(const std::string& Unit) : FUnitSize(Unit.size()) {
    while (FRepeated.size() < (1u << 20) + Unit.size()) FRepeated += Unit;
  }
  void Write(const char* Bytes, std::size_t Length) override {
    while (Length > 0) {
      const std::size_t Phase = std::size_t(FCount % FUnitSize);
      const std::size_t Piece = std::min(Length, FRepeated.size() - Phase);
      if (std::memcmp(Bytes, FRepeated.data() + Phase, Piece) != 0) ++FWrong;
      Bytes += Piece;
      Length -= Piece;
      FCount += Piece;
    }
  }
  std::uint64_t Count() const { return FCount; }
  std::uint64_t Wrong() const { return FWrong; }

 private:
  std::size_t FUnitSize;
  std::string FRepeated;
  std::uint64_t FCount = 0, FWrong = 0;  // bytes, and pieces that differed
};

// Past 2^31 bytes, where a 32-bit count would wrap: 4 GiB on Linux, 2 GiB
// under Wine, whose pipes carry some 40 MB/s.
constexpr std::uint64_t kOutputMiB = QP_WINDOWS ? 2048 : 4096;

TEST(Faults, GigabytesOfOutputArriveWholeAndInOrder) {
  // kOutputMiB on standard output and 64 MiB on standard error.
  const std::string Unit = std::string(1023, 'x') + "\n";
  qptest::TSvnDouble Svn;
  Svn.Scenario("when\nout-repeat " + std::to_string(kOutputMiB * 1024) + " " + std::string(1023, 'x') +
               "\\n\nerr-repeat 65536 " + std::string(1023, 'x') + "\\n\nexit 3\n");
  TLeftovers Before;
  TCheckingSink Output(Unit), Errors(Unit);
  std::uint32_t ExitCode = 0;
  {
    TWatchdog Dog("", 240s);
    ASSERT_TRUE(qp::RunProcess(u"svn cat x", qp::Utf8ToWide(Svn.Folder()), "", Output, Errors, ExitCode));
  }
  EXPECT_EQ(ExitCode, 3u);
  EXPECT_EQ(Output.Count(), kOutputMiB << 20);
  EXPECT_EQ(Output.Wrong(), 0u);
  EXPECT_EQ(Errors.Count(), 64ull << 20);
  EXPECT_EQ(Errors.Wrong(), 0u);
  Before.ExpectNone("gigabytes");
}

// A copy of several of the runner's pieces and a part of one goes into the
// file whole and byte for byte; what it costs in memory is the copy benchmark's.
TEST(Faults, CopyIsWrittenWholeByteForByte) {
  constexpr std::uint64_t kSize = (5u << 20) + 12345;
  const std::string SizeColumn = std::to_string(kSize);
  qptest::TSvnDouble Svn;
  Svn.Scenario("when ls --xml\n" +
               qptest::OutStep(qptest::XmlListing("svn://server/repo/trunk", {{"big.bin", false, (long long)kSize}})) +
               "when ls\nout trunk/\\n\n"
               "when cat\nout-pattern " + SizeColumn + "\n");
  const fs::path Target = fs::u8path(Svn.PathIn("target"));
  fs::create_directories(Target);
  OpenOnce();
  TLeftovers Before;
  {
    qp::TRef<qp::IRepository> Repository = qp::test::OpenRepository(u"svn://server/repo/trunk");
    ASSERT_EQ(Repository->GetCount(), 1);
    qp::WideString Folder(Target.u16string());
    TWatchdog Dog("", 60s);
    Repository->CopyFileTo(Repository->GetItem(0), Folder.Get());
  }
  const std::string Copied = ReadWholeFile(Target / "big.bin");
  ASSERT_EQ(Copied.size(), kSize);
  EXPECT_TRUE(Copied == qptest::TSvnDouble::Pattern(0, kSize));
  fs::remove(Target / "big.bin");
  Before.ExpectNone("copy");
}

// The commands, through the stand-in host in batch mode, in a working copy
// where every svn run meets the fault: the host ends by itself, the command
// that goes to the repository fails, and each failed command shows one box.
TEST(Faults, CommandsInTheHostFailAndTheHostEnds) {
  for (const TFault& Fault : kFaults) {
    qptest::TSvnDouble Svn;
    Svn.Scenario(EveryCall(Fault, Svn));
    const fs::path WorkingCopy = fs::u8path(Svn.PathIn("wc"));
    fs::create_directories(WorkingCopy / ".svn");
    TLeftovers Before;
    qp::AnsiString Output, Errors;
    std::uint32_t ExitCode = 0;
    {
      TWatchdog Dog(Fault.HangsUntilKilled ? HangMark(Svn) : "");
      const std::u16string Line = qp::Utf8ToWide(QP_HOST_LAUNCHER) + qp::QuoteArgument(qp::Utf8ToWide(QP_VANTEL)) +
                                  u" -c " +
                                  qp::QuoteArgument(u"run SVNRepositoryInfo; run SVNToRepository; pwd; heap") + u" " +
                                  qp::QuoteArgument(WorkingCopy.u16string());
      ASSERT_TRUE(qp::RunProcess(Line, qp::Utf8ToWide(Svn.Folder()), "", Output, Errors, ExitCode)) << Fault.Name;
      EXPECT_FALSE(Dog.HadToStepIn()) << Fault.Name;
    }
    EXPECT_LE(ExitCode, 1u) << Fault.Name << "\n" << Text(Errors);
    const std::string Out = Text(Output);
    EXPECT_NE(Out.find("result\tfalse\n"), std::string::npos) << Fault.Name << "\n" << Out;
    // Not even a clean run (streams closed early, exit 0) gets as far as the
    // statistics box: its one line is no whole listing. Every command that
    // fails says why in one warning box.
    EXPECT_EQ(Out.find("message\t\xE3\x83\xAA"), std::string::npos) << Fault.Name << "\n" << Out;
    std::size_t Warnings = 0;
    for (std::size_t At = Out.find("message\tQuillpost\t48\n"); At != std::string::npos;
         At = Out.find("message\tQuillpost\t48\n", At + 1))
      ++Warnings;
    EXPECT_EQ(Warnings, 2u) << Fault.Name << "\n" << Out;
    EXPECT_NE(Out.find("wc\n"), std::string::npos) << Fault.Name << "\n" << Out;  // pwd: still the working copy
    Before.ExpectNone(Fault.Name);
  }
}

}  // namespace
