#include "host/core/Answers.h"

namespace qp::host {
namespace {

struct TButtonWord {
  int Button;
  const char* Word;
};
constexpr TButtonWord kWords[] = {{1, "ok"},     {2, "cancel"}, {3, "abort"}, {4, "retry"},
                                  {5, "ignore"}, {6, "yes"},    {7, "no"}};

// The answers that the safest choice falls on.
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdNo = 7;

}  // namespace

int ButtonOfWord(const std::string& Word) {
  for (const TButtonWord& W : kWords)
    if (Word == W.Word) return W.Button;
  return 0;
}

const char* WordOfButton(int Button) {
  for (const TButtonWord& W : kWords)
    if (Button == W.Button) return W.Word;
  return "?";
}

bool AsksQuestion(std::uint32_t Style) { return (Style & 0xF) != 0; }

int SafestButton(std::uint32_t Style) {
  switch (Style & 0xF) {
    case 1:  // OK, Cancel
    case 3:  // Yes, No, Cancel
    case 5:  // Retry, Cancel
    case 6:  // Cancel, Try again, Continue
      return kIdCancel;
    case 4:  // Yes, No
      return kIdNo;
    case 2:  // Abort, Retry, Ignore
      return kIdAbort;
    default:
      return kIdOk;
  }
}

int THeldAnswers::Take() {
  if (FAnswers.empty()) return 0;
  const int Button = FAnswers.front();
  FAnswers.pop_front();
  return Button;
}

}  // namespace qp::host
