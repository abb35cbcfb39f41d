// ShellWords.h - what the interactive shell makes of typed words before the
// session sees them: lines kept out of the history, "~" for the home folder,
// and the local folder that a `cd` path names.
#pragma once

#include <string>
#include <vector>

#include "host/core/Words.h"  // PathSteps

namespace qp::host::term {

// The line holds a password: one of its commands is `login` (a line that does
// not split into words counts when it has the word login anywhere). Such a
// line is kept in no history.
bool HoldsPassword(const std::string& Line);

// Name as one word of a command line: as it is when nothing in it needs
// quotes, else in double quotes ("a b.txt").
std::string QuotedWord(const std::string& Name);

// "~" and "~/..." with Home put in front; every other word as it is. Home
// empty: as it is.
std::string ExpandHome(const std::string& Word, const std::string& Home);

// The folder that Path names from the absolute local Folder: Path itself
// when absolute, else joined to Folder; "." and ".." resolved by name (as a
// shell's cd does), no trailing "/" except for the root.
std::string LocalTarget(const std::string& Folder, const std::string& Path);

}  // namespace qp::host::term
