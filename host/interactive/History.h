// History.h - the shell's command history kept between sessions, in the
// state folder of the XDG base directories: $XDG_STATE_HOME/vantel/history,
// else ~/.local/state/vantel/history.
#pragma once

#include <string>

namespace qp::host::term {

// The history file's path; empty when neither variable gives a folder.
std::string HistoryFile();

// Makes the file (and its folders) when missing, keeps its last 1000 lines
// and reads them into readline's history, without any line that holds a
// password (see HoldsPassword; such a line leaves the file too). False when
// it cannot be had.
bool LoadHistory(const std::string& File);

// Appends readline's newest history entry to the file.
void AppendNewestToHistory(const std::string& File);

}  // namespace qp::host::term
