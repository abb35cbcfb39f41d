// DoubleScenario.h - points the svn test double at a scenario of the
// benchmark's own for as long as the object lives.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

#include "runner/CommandLine.h"

namespace qpbench {

class TDoubleScenario {
 public:
  explicit TDoubleScenario(std::string_view Text) {
    const int Fd = mkstemp(FPath);  // closed at once: the stream below writes the file
    if (Fd < 0) return;
    close(Fd);
    std::ofstream(FPath) << Text;
    setenv("QP_SVN_DOUBLE_SCENARIO", FPath, 1);
    unsetenv("QP_SVN_DOUBLE_LOG");  // a log write per call would be measured too
  }
  ~TDoubleScenario() {
    unsetenv("QP_SVN_DOUBLE_SCENARIO");
    unlink(FPath);
  }
  TDoubleScenario(const TDoubleScenario&) = delete;
  TDoubleScenario& operator=(const TDoubleScenario&) = delete;

 private:
  char FPath[32] = "/tmp/qp-runner-bench-XXXXXX";
};

// A command line that runs the double (QP_SVN_DOUBLE_PROGRAM) with Arguments.
inline std::u16string DoubleCommand(std::u16string_view Arguments) {
  const std::string Program = QP_SVN_DOUBLE_PROGRAM;
  return qp::QuoteArgument(std::u16string(Program.begin(), Program.end())) + u" " + std::u16string(Arguments);
}

}  // namespace qpbench
