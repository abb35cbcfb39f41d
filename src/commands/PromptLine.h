// PromptLine.h - the prefilled command line that five of the commands hand
// to the host's prompt: the command text, the pane's names, the selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qp {

// Name as one word of a line that the host runs: bare when the rules of what
// runs it (Windows: the command line's argument rules; POSIX: /bin/sh) leave
// it one word unchanged, else quoted by those rules (Windows: QuoteArgument,
// a name holding "%" in quoted pieces with each "%" outside the quotes, so
// that the command interpreter sees no variable in it; POSIX: single quotes,
// a quote inside written '\'').
std::u16string PromptWord(std::u16string_view Name);

// The name under which svn reads the entry Name of the local folder Folder
// from its command line. POSIX: Name. Windows, where svn.exe reads its
// arguments in the system's ANSI code page: Name when the code page holds it
// exactly, else the entry's short (8.3) name when it has one that the code
// page holds; nothing when neither (no name svn.exe can take, or no entry).
std::optional<std::u16string> NameSvnCanRead(std::u16string_view Folder, std::u16string_view Name);

// How the svn command of a line reads the names after it.
enum class TNameRule {
  PegTarget,    // a final "@..." is a peg revision (add, commit, delete, move's sources)
  LiteralPath,  // each name is the path as written (diff, move's destination)
};

// Name as svn must be given it to read the working-copy entry of that name:
// under PegTarget a name holding "@" gets a final "@" (an empty peg revision,
// which svn takes off), and a name starting with "-" is written as a path in
// the current folder ("./-x", on Windows ".\-x"), which svn reads as that
// entry and never as an option. Every other name stays as it is.
std::u16string SvnPathName(std::u16string_view Name, TNameRule Rule);

struct TPromptLine {
  std::u16string Text;
  std::int32_t SelStart = 0;  // UTF-16 units
  std::int32_t SelLength = 0;
};

// CommandText, then one blank and the word of each name in turn, written by
// Rule (SvnPathName). When SelectLastName holds, or the line is shorter than
// SelStart, one blank and the last name's word follow (an empty word when
// SelectLastName does not hold), written as a LiteralPath since it stands for
// a destination, and the selection covers that word, its quotes included;
// otherwise SelStart and SelLength stay as given.
TPromptLine ComposePromptLine(std::u16string_view CommandText, const std::vector<std::u16string_view>& Names,
                              std::int32_t SelStart, std::int32_t SelLength, bool SelectLastName, TNameRule Rule);

}  // namespace qp
