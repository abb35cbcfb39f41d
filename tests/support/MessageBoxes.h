// MessageBoxes.h - the module's message boxes in a test program: each is
// recorded and answered at once (with the next queued button, else OK), so
// that no test waits for a person.
//
// POSIX: the module shows boxes through the program's export table; a table
// that names RecordMessageBox for Desktop.MessageBoxW records them. Windows:
// the module calls the system; from the program's start a CBT hook on its
// main thread records each message box as it is activated and presses OK
// (the credential dialog, which has edit fields, is left to LoginPrompts.h).
// There the style is not read back: Style is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qptest {

struct TRecordedBox {
  std::u16string Caption;
  std::u16string Text;
  std::uint32_t Style = 0;
  void* Owner = nullptr;  // the owner given (Windows: the box's owner window)
};

// Every box since the program started or since the last clear.
std::vector<TRecordedBox>& RecordedBoxes();

// Runs while each box is up, before it is answered (empty: nothing); a test
// calls into the module from here as a host's window would.
std::function<void()>& WhileBoxUp();

// POSIX: the next boxes take these buttons (IDYES = 6 ...), one each in
// order; cleared with the records.
void QueueBoxAnswer(int Button);
void ClearBoxes();

// The host entry Desktop.MessageBoxW, for POSIX test programs' export tables.
extern "C" int RecordMessageBox(void* Owner, const char16_t* Text, const char16_t* Caption, std::uint32_t Style);

}  // namespace qptest
