// Answers.h - the answers that the `answer` command holds for the message
// boxes that ask a question (more buttons than OK), and the buttons' words.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace qp::host {

// The button's answer (IDOK = 1 ... IDNO = 7) for a word of the `answer`
// command (ok, cancel, abort, retry, ignore, yes, no); 0 for another word.
int ButtonOfWord(const std::string& Word);
// The word of an answer; "?" for a value that is none of the words.
const char* WordOfButton(int Button);

// True when a box of Style asks a question: it has more buttons than OK.
bool AsksQuestion(std::uint32_t Style);
// What a box of Style answers when nobody chooses: Cancel where it has one,
// else No, else its first button.
int SafestButton(std::uint32_t Style);

// Held in order, each taken by one question box.
class THeldAnswers {
 public:
  void Hold(int Button) { FAnswers.push_back(Button); }
  // The next held answer, or 0 when none is left.
  int Take();
  void Clear() { FAnswers.clear(); }

 private:
  std::deque<int> FAnswers;
};

}  // namespace qp::host
