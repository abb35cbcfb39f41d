// Runs one fuzz target over its seeds and over every input it once failed
// on, as an ordinary test: a broken property aborts this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& Folder) {
  std::vector<fs::path> Files;
  std::error_code Error;
  if (!fs::is_directory(Folder, Error)) return Files;
  for (const auto& Entry : fs::directory_iterator(Folder))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  return Files;
}

void Replay(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  ASSERT_TRUE(In) << File;
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // Named before the run, since a failing check ends the process.
  std::fprintf(stderr, "replaying %s\n", File.string().c_str());
  std::vector<std::uint8_t> Data(Bytes.begin(), Bytes.end());  // exactly sized, so overreads are caught
  LLVMFuzzerTestOneInput(Data.data(), Data.size());
}

class FuzzReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LLVMFuzzerInitialize(nullptr, nullptr); }
};
// Each target's replay is a suite of its own name (QP_FUZZ_SUITE).
using QP_FUZZ_SUITE = FuzzReplay;

TEST_F(QP_FUZZ_SUITE, EverySeedKeepsTheProperties) {
  const auto Files = FilesIn(QP_FUZZ_CORPUS);
  ASSERT_FALSE(Files.empty()) << "no seeds in " << QP_FUZZ_CORPUS;
  for (const auto& F : Files) Replay(F);
}

#ifdef QP_FUZZ_REGRESSIONS
// A folder of kept findings that is missing or empty is a failure, not a pass.
TEST_F(QP_FUZZ_SUITE, EveryKeptFindingKeepsTheProperties) {
  const auto Files = FilesIn(QP_FUZZ_REGRESSIONS);
  ASSERT_FALSE(Files.empty()) << "no kept findings in " << QP_FUZZ_REGRESSIONS;
  for (const auto& F : Files) Replay(F);
}
#endif

TEST_F(QP_FUZZ_SUITE, EdgeInputsKeepTheProperties) {
  const std::string Inputs[] = {"", "\n", "\r\n", std::string(1, '\0'), std::string(300, 'x'), "\nURL:", " \n \n"};
  for (const std::string& I : Inputs) {
    std::vector<std::uint8_t> Data(I.begin(), I.end());
    LLVMFuzzerTestOneInput(Data.data(), Data.size());
  }
}

}  // namespace
