// A stand-in for the svn client, first on PATH while the object lives: a
// small script that answers "svn info" and "svn list" (and the browser's
// "svn ls") with canned output, error output and exit code, and records each
// call's arguments.
#pragma once

#include <string>
#include <vector>

namespace cmdtest {

class TSvnDouble {
 public:
  TSvnDouble();
  ~TSvnDouble();
  TSvnDouble(const TSvnDouble&) = delete;
  TSvnDouble& operator=(const TSvnDouble&) = delete;

  // Verb: "info", "list" or "ls".
  void Answer(const std::string& Verb, const std::string& Output, int ExitCode = 0,
              const std::string& ErrorOutput = {});
  // The argument lines of the calls so far, in order.
  std::vector<std::string> Calls() const;

 private:
  std::string FFolder, FSavedPath;
};

}  // namespace cmdtest
