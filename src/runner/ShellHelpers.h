// ShellHelpers.h - small shell operations around the process runner.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// 1-based position of the last character of Text that occurs in Separators;
// 0 when there is none.
std::size_t LastSeparatorIndex(std::u16string_view Separators, std::u16string_view Text);

// Folder with the platform's path separator at its end ("\" on Windows, "/"
// on POSIX): unchanged when it already ends in one, else one is appended; an
// empty folder gives the separator alone.
std::u16string WithTrailingBackslash(std::u16string_view Folder);

// The system's temporary folder, ending in the separator.
std::u16string TempFolder();

// Shows the system busy pointer until something sets another.
void ShowWaitCursor();
// Asks the window under the pointer, if it belongs to the calling thread, to
// set its own pointer again, as after a mouse move.
void RestoreCursor();

}  // namespace qp
