// FolderExport.h - a repository folder copied out whole, as svn export
// writes it: every file byte for byte, empty folders kept.
#pragma once

#include <string_view>

namespace qp {

// Exports the repository folder Url (read as "URL@", so an "@" inside is no
// peg revision) into the local folder Folder under Name. In turn:
//   - a recursive listing names every entry inside; one whose name the
//     system cannot give an entry (IsWritableEntryName, each part of its
//     path) gets a box that names it, and nothing is written;
//   - an entry already named Name in Folder is left as it is, with a box that
//     says so (a folder is never replaced);
//   - svn writes into a temporary folder beside the target, named
//     "~qp<process id>-<number>.export", which is renamed to Name only when
//     the run was clean and the export holds every file (with its listed
//     size) and folder of the listing; on a failed or cancelled run, or one
//     that left something out, the temporary folder is removed.
// Runs svn in Folder, so that no part of its path goes on the command line
// (on Windows svn.exe reads its arguments in the ANSI code page). Failures
// are noted in the caller's failure scope; the two boxes above are shown
// here. Call inside a TFailureScope and a TForegroundWork.
void ExportFolder(std::u16string_view Url, std::u16string_view Folder, std::u16string_view Name);

}  // namespace qp
