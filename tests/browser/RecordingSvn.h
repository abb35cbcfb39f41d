// RecordingSvn.h - POSIX tests with the real svn: a HOME of the test's own
// and a wrapper named svn first on PATH that records every run's arguments
// (and environment) before it runs the real client, both for the object's
// life, so a test can check where a password went.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScopedEnvironment.h"
#include "support/SvnRepo.h"

namespace qp::test {

inline std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

class TRecordingSvn {
 public:
  // Home and Bin are made as Folder/home-N and Folder/bin-N, N counting the
  // objects made in this program.
  explicit TRecordingSvn(const std::filesystem::path& Folder)
      : Home(Folder / ("home-" + std::to_string(++Serial()))),
        Bin(Folder / ("bin-" + std::to_string(Serial()))),
        ArgvLog(Bin / "argv.log"),
        EnvLog(Bin / "env.log"),
        FMade(Make()),
        FHome("HOME", Home.string().c_str()),
        FPath("PATH", (Bin.string() + ":" + std::getenv("PATH")).c_str()) {}

  const std::filesystem::path Home, Bin, ArgvLog, EnvLog;
  std::string Runs() const { return ReadAll(ArgvLog); }
  std::string Environments() const { return ReadAll(EnvLog); }

  // True when no file under Home holds Text.
  bool HomeLacks(const std::string& Text) const {
    for (const auto& E : std::filesystem::recursive_directory_iterator(Home))
      if (E.is_regular_file() && ReadAll(E.path()).find(Text) != std::string::npos) return false;
    return true;
  }
  int HomeFiles() const {
    int Files = 0;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Home)) Files += E.is_regular_file();
    return Files;
  }

 private:
  static int& Serial() {
    static int N = 0;
    return N;
  }
  bool Make() {
    std::filesystem::create_directories(Home);
    std::filesystem::create_directories(Bin);
    std::string RealSvn;
    qptest::TSvnRepo::Run({"sh", "-c", "command -v svn"}, &RealSvn);
    RealSvn = RealSvn.substr(0, RealSvn.find('\n'));
    std::ofstream Wrapper(Bin / "svn");
    Wrapper << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << ArgvLog.string() << "'\nenv >> '" << EnvLog.string()
            << "'\nexec '" << RealSvn << "' \"$@\"\n";
    Wrapper.close();
    std::filesystem::permissions(Bin / "svn", std::filesystem::perms::owner_all);
    return true;
  }
  bool FMade;
  TScopedVariable FHome, FPath;
};

}  // namespace qp::test
