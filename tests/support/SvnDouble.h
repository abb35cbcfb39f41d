// SvnDouble.h - drives the `svn` test double from a test: writes its
// scenario, puts it first on the search path of the current process, and
// reads back how it was called. See tests/svn-double/README.md for the
// scenario language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qptest {

// One call of the double, as it recorded it.
struct TSvnCall {
  unsigned long Pid = 0;          // its process id
  std::string Folder;             // its current folder
  std::vector<std::string> Args;  // its arguments after the program word, exact bytes (UTF-8 on Windows)
  std::string CommandLine;        // Windows: the command line as it arrived; empty on POSIX
  bool ReadInput = false;         // a read-stdin or read-line step ran
  std::string Input;              // what it read from standard input
};

// While one exists: PATH starts with the double's folder, and the double
// reads its scenario from, and logs to, files in a fresh folder of its own.
// The destructor restores PATH and the two variables and removes the folder.
class TSvnDouble {
 public:
  TSvnDouble();
  ~TSvnDouble();
  TSvnDouble(const TSvnDouble&) = delete;
  TSvnDouble& operator=(const TSvnDouble&) = delete;

  // Replaces the scenario (the text of a scenario file).
  void Scenario(std::string_view Text);
  // Every call since construction or the last ClearCalls, oldest first.
  std::vector<TSvnCall> Calls() const;
  // The same calls, each as its arguments joined by blanks ("ls -v URL").
  std::vector<std::string> CallLines() const;
  void ClearCalls();

  // Leaves no svn on the search path (PATH names an empty folder) until the
  // double's own PATH is back (WithSvn) or the double goes.
  void WithoutSvn();
  void WithSvn();

  // The fresh folder (tests may put their own files there) and a path in it.
  const std::string& Folder() const { return FFolder; }
  std::string PathIn(std::string_view Name) const;

  // The folder that holds the double's program.
  static std::string ProgramFolder() { return QP_SVN_DOUBLE_DIR; }
  // Bytes [Offset, Offset + Length) of what out-pattern/err-pattern write.
  static std::string Pattern(std::uint64_t Offset, std::size_t Length);

 private:
  std::string FFolder, FScenario, FLog;
  std::string FOldPath, FOldScenario, FOldLog;
  bool FHadPath = false, FHadScenario = false, FHadLog = false;
};

}  // namespace qptest
