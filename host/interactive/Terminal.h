// Terminal.h - the few terminal services the interactive shell needs beyond
// line editing: its size, single keys, echo, interrupts and running a line
// with the system shell.
#pragma once

#include <string>

namespace qp::host::term {

// Columns of the terminal on standard output (80 when it cannot be told).
int TerminalWidth();

// Colour and attributes are wanted: standard output is a terminal that is
// not "dumb", and NO_COLOR is not set.
bool ColourWanted();

// Standard output is a terminal (the spinner draws only there).
bool OutputIsTerminal();

// Writes bytes straight to standard output, bypassing every buffer (safe
// from the spinner's thread while the host thread is blocked).
void WriteRaw(const std::string& Bytes);

// What the key reader hands readline for Ctrl-C (see ReadInputByte).
constexpr int kInterruptKey = 3;

enum class TKey { Enter, Escape, Left, Right, Tab, BackTab, Interrupt, EndOfInput, Other };

// One key from the terminal on standard input, read without echo or line
// buffering. Escape alone is told from the start of a key's sequence by a
// short wait for what follows. For a printable ASCII key (TKey::Other) Letter,
// when given, gets it in lower case; else 0.
TKey ReadKey(char* Letter = nullptr);

// One byte of standard input, waiting as long as it takes: -1 at the input's
// end or on an error, -2 when an interrupt came first (see CatchInterrupts).
int ReadInputByte();

// Writes Prompt and reads one line typed on the terminal, echoed or not.
// Backspace and the kill key (Ctrl-U) edit it. Line holds it without its line
// end. False (Line wiped and empty) on Esc, Ctrl-C, Ctrl-D or at the input's
// end.
bool ReadLine(const std::string& Prompt, bool Echo, std::string& Line);

// While it lives, what the user types is not echoed (it stays queued for the
// next line). For the time the module keeps the host thread busy.
class TEchoOff {
 public:
  TEchoOff();
  ~TEchoOff();
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

 private:
  bool FActive = false;
  unsigned char FSaved[128];  // the terminal's settings before, to put back
};

// Ctrl-C: the shell catches the interrupt so it only clears the line being
// edited (or stops a child run from the prompt) and does not end the host.
void CatchInterrupts();
// Answers whether an interrupt came since the last call, and forgets it.
bool TakeInterrupt();

// The system shell that runs prompted lines, by its path ("/bin/sh").
const char* ShellName();

// Runs Line with the system shell in Folder, on this terminal, and waits for
// it. Answers the exit status (128 + N for a signal N), or -1 with the reason
// in Error when it could not be started.
int RunWithShell(const std::string& Line, const std::string& Folder, std::string& Error);

}  // namespace qp::host::term
