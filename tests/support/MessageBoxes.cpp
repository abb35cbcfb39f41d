/*
 * Holds the recorded boxes, the queued answers and the hook in function-local statics, so each
 * exists from its first use, whatever the start-up order. RecordMessageBox ties them together: it
 * records, runs the hook, then answers.
 */
#include "support/MessageBoxes.h"

#include <deque>

#include "frame/Platform.h"

namespace qptest {

std::vector<TRecordedBox>& RecordedBoxes() {
  static std::vector<TRecordedBox> Boxes;
  return Boxes;
}

namespace {

std::deque<int>& QueuedAnswers() {
  static std::deque<int> Answers;
  return Answers;
}

}  // namespace

std::function<void()>& WhileBoxUp() {
  static std::function<void()> Hook;
  return Hook;
}

void QueueBoxAnswer(int Button) { QueuedAnswers().push_back(Button); }

void ClearBoxes() {
  RecordedBoxes().clear();
  QueuedAnswers().clear();
}

extern "C" int RecordMessageBox(void* Owner, const char16_t* Text, const char16_t* Caption, std::uint32_t Style) {
  RecordedBoxes().push_back({Caption ? Caption : u"", Text ? Text : u"", Style, Owner});
  // Runs after the record and before the queue is read, so the hook can inspect this box and still
  // queue its answer.
  if (WhileBoxUp()) WhileBoxUp()();
  if (QueuedAnswers().empty()) return 1;  // IDOK
  const int Button = QueuedAnswers().front();
  QueuedAnswers().pop_front();
  return Button;
}

}  // namespace qptest

#if QP_WINDOWS
#include "support/Windows/MessageBoxes.inc"
#endif
