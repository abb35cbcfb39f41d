#include "DoubleScenario.h"

#include <cstdio>

namespace cmdtest {

namespace {

// The double's escapes: every byte outside the printable ASCII range as \xHH,
// a backslash doubled.
std::string Escaped(const std::string& Bytes) {
  std::string Text;
  for (unsigned char C : Bytes) {
    if (C == '\\') {
      Text += "\\\\";
    } else if (C < 0x20 || C >= 0x7F) {
      char Hex[8];
      std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
      Text += Hex;
    } else {
      Text += char(C);
    }
  }
  return Text;
}

}  // namespace

std::string DoubleCase(const std::string& Words, const std::string& Out, int ExitCode,
                       const std::string& ErrorOutput) {
  std::string Case = "when " + Words + "\n";
  if (!Out.empty()) Case += "out " + Escaped(Out) + "\n";
  if (!ErrorOutput.empty()) Case += "err " + Escaped(ErrorOutput) + "\n";
  Case += "exit " + std::to_string(ExitCode) + "\n";
  return Case;
}

}  // namespace cmdtest
