// WorkingCopyFolder.h - whether a local folder lies inside a working copy.
//
// A current client keeps one ".svn" folder, at the top of the working copy,
// so a subfolder of it lists no ".svn" entry of its own.
#pragma once

#include <string_view>

namespace qp {

// True when Folder, or one of the folders above it up to its root, holds a
// folder named ".svn". Looks at the disk; an empty Folder answers false.
bool InsideWorkingCopy(std::u16string_view Folder);

}  // namespace qp
