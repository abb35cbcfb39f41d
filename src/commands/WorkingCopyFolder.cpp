#include "commands/WorkingCopyFolder.h"

#include <string>

#include "frame/Platform.h"
#include "runner/CommandLine.h"
#include "runner/ShellHelpers.h"

namespace qp {

// Per OS: whether Folder holds a folder (not a file) named ".svn"; and the
// folder above Folder, empty when Folder is a root or names no folder above.
bool HoldsAdminFolder(std::u16string_view Folder);
std::u16string FolderAbove(std::u16string_view Folder);
// Whether the system starts a child with Folder as its current folder; and
// Folder in the form svn takes as an argument.
bool FitsAsCurrentFolder(std::u16string_view Folder);
std::u16string PlainFolder(std::u16string_view Folder);

}  // namespace qp

#if QP_WINDOWS
#include "commands/Windows/WorkingCopyFolder.inc"
#else
#include "commands/Unix/WorkingCopyFolder.inc"
#endif

namespace qp {

bool InsideWorkingCopy(std::u16string_view Folder) {
  for (std::u16string Current(Folder); !Current.empty(); Current = FolderAbove(Current))
    if (HoldsAdminFolder(Current)) return true;
  return false;
}

TWorkingCopyRun RunOnWorkingCopy(std::u16string_view Command, std::u16string_view Folder) {
  if (Folder.empty() || FitsAsCurrentFolder(Folder)) return {std::u16string(Command), std::u16string(Folder)};
  return {std::u16string(Command) + u" " + QuoteArgument(PlainFolder(Folder)), TempFolder()};
}

}  // namespace qp
