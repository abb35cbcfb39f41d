// WorkingCopyFolder.h - whether a local folder lies inside a working copy.
//
// A current client keeps one ".svn" folder, at the top of the working copy,
// so a subfolder of it lists no ".svn" entry of its own.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// True when Folder, or one of the folders above it up to its root, holds a
// folder named ".svn". Looks at the disk; an empty Folder answers false.
bool InsideWorkingCopy(std::u16string_view Folder);

// How Command (an svn command line that works on the current folder) runs on
// the working copy Folder: in Folder; or, where the system cannot take
// Folder as a current folder (Windows: a folder near MAX_PATH units or in the
// "\\?\" form), with Folder (in its plain form) as svn's last argument and
// the temporary folder as the current folder.
struct TWorkingCopyRun {
  std::u16string CommandLine;
  std::u16string Folder;
};
TWorkingCopyRun RunOnWorkingCopy(std::u16string_view Command, std::u16string_view Folder);

}  // namespace qp
