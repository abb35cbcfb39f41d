// ProgramSearch.h - the program file that a command line starts on Windows,
// found in the folder of the host's program and then in the folders of PATH,
// and nowhere else.
//
// The system's own search for a program named without a folder also looks in
// the current folder, after the host program's folder and before PATH. The
// current folder of a file manager is whatever folder the user browses, so a
// program of that name lying there (an unpacked archive, a network share)
// would run with the user's rights. The runner therefore finds the file
// itself and names it to the system. The host program's folder stays first,
// as in the system's search: a portable setup keeps svn.exe beside the host.
//
// The rules are plain text work, kept apart from the system calls, so that
// they can be checked on any system.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qp {

// Whether Path names a file that exists (not a folder).
using TFileExists = std::function<bool(const std::u16string& Path)>;

// The file to start for the program word Word (the first word of a command
// line, quotes removed), or an empty text when there is none.
//  - A word that names a folder (it holds "\", "/" or ":") is that file,
//    with ".exe" appended when it has no extension; when that does not
//    exist, the word as it is (a program file without an extension).
//  - A bare word is looked up first in ProgramFolder (the folder of the
//    host's program file), then in the folders of PathList (";"-separated,
//    surrounding double quotes removed, empty entries skipped), in order,
//    with ".exe" appended when it has no extension. A folder that is not
//    fully qualified (".", "bin", "\tools", "C:tools", an empty
//    ProgramFolder) is skipped: it would be taken against the current folder.
std::u16string FindProgramFile(std::u16string_view Word, std::u16string_view ProgramFolder,
                               std::u16string_view PathList, const TFileExists& Exists);

// Windows: the file that a command line of this process starts for Word, as
// FindProgramFile finds it on the disk with the folder of this process's
// program file and this process's PATH (which a child inherits). Both the
// module's runner and the stand-in host start svn through it.
std::u16string FindProgramOfThisProcess(std::u16string_view Word);

// A text of Windows path rules: fully qualified ("C:\x", "C:/x", "\\server\x").
bool IsFullyQualifiedFolder(std::u16string_view Folder);

}  // namespace qp
