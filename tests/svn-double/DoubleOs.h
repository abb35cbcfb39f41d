// DoubleOs.h - the few system operations of the test double, one file per
// system behind this header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace svndouble {

// The arguments after the program word, as bytes (UTF-8 on Windows), and on
// Windows the command line exactly as the program received it.
std::vector<std::string> Arguments(int argc, char** argv);
std::string RawCommandLine();
std::string CurrentFolder();
unsigned long ProcessId();

// Stream 0, 1 or 2. Writes all bytes; false when the stream is gone.
bool WriteAll(int Stream, const char* Bytes, std::size_t Length);
// Reads up to Length bytes; 0 at the end of the input or on an error.
std::size_t ReadSome(char* Bytes, std::size_t Length);
void CloseStream(int Stream);
void SleepMs(unsigned long Ms);
// Whether Value is an open handle (Windows) or descriptor (POSIX) of this process.
bool HandleValid(unsigned long long Value);
[[noreturn]] void Crash();
[[noreturn]] void DieBySignal(int Signal);
[[noreturn]] void Hang();
// Starts a grandchild that keeps our standard output and error open for Ms
// milliseconds, then ends; with Flood it writes to standard output all that
// time. HolderMain is that grandchild's whole life.
void StartHolder(unsigned long Ms, bool Flood);
bool IsHolderCall(int argc, char** argv);
[[noreturn]] void HolderMain(int argc, char** argv);

}  // namespace svndouble
