// The host's own child runs (the first open's checkout): input, exit code,
// standard error, cancel, a program that does not exist; no descriptor left.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/HostOs.h"
#include "HostTestSupport.h"

namespace {

using namespace qp::host;

std::size_t OpenDescriptors() {
  std::size_t N = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) ++N;
  return N;
}

bool gCancel = false;
bool Cancel() { return gCancel; }

TEST(RunChild, AnswersTheExitCodeAndErrorsAndEndsACancelledRun) {
  hosttest::TTempFolder Dir;
  std::string Errors = hosttest::TTempFolder::Utf8Of(Dir.Child("errors.txt"));
  struct {
    std::vector<std::string> Words;
    std::string Input;
    bool Cancelled;
    int ExitCode;
    std::string Said;
  } Cases[] = {
      // The input arrives whole, and the folder is the child's current one.
      {{"sh", "-c", "read a; [ \"$a\" = s3cret ] && pwd >&2; exit 3"}, "s3cret\n", false, 3, Dir.Utf8() + "\n"},
      {{"sh", "-c", "echo out; exit 0"}, "", false, 0, ""},
      {{"sleep", "30"}, "", true, -1, ""},
      {{"no-such-program-anywhere"}, "", false, -1, ""},
  };
  std::size_t Before = OpenDescriptors();
  for (const auto& C : Cases) {
    std::filesystem::remove(Errors);
    gCancel = C.Cancelled;
    os::TChildEnd End = os::RunChild(C.Words, Dir.Utf8(), C.Input, Errors, Cancel);
    EXPECT_EQ(End.Cancelled, C.Cancelled) << C.Words[0];
    EXPECT_EQ(End.ExitCode, C.ExitCode) << C.Words[0];
    std::string Said;
    os::ReadFile(Errors, Said);
    EXPECT_EQ(Said, C.Said) << C.Words[0];
  }
  gCancel = false;
  EXPECT_EQ(OpenDescriptors(), Before);
}

}  // namespace
