// Readline calls back through plain functions, so the session being
// completed from is reached through gSession while completion is set up.
#include "host/interactive/Completion.h"

#include <readline/readline.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/interactive/Help.h"

namespace qp::host::term {

namespace {

TSession* gSession = nullptr;
std::vector<std::string> gCandidates;  // of the word being completed
std::size_t gNextCandidate = 0;

// A backslash makes the next character part of the word.
int IsQuoted(char* Line, int Index) {
  int Backslashes = 0;
  while (Index - Backslashes - 1 >= 0 && Line[Index - Backslashes - 1] == '\\') ++Backslashes;
  return Backslashes % 2;
}

// Entry names are not files of the current folder: readline must not look
// them up there to decide whether to add a "/".
int StatNothing(char** Name) {
  std::free(*Name);
  *Name = strdup("");
  return 1;
}

char* NextCandidate(const char* Text, int State) {
  if (State == 0) gNextCandidate = 0;
  std::string Prefix(Text);
  // A word typed with backslashes compares without them.
  if (rl_completion_quote_character == 0 || rl_completion_quote_character == '"') {
    std::string Plain;
    for (std::size_t i = 0; i < Prefix.size(); ++i) {
      if (Prefix[i] == '\\' && i + 1 < Prefix.size()) ++i;
      Plain += Prefix[i];
    }
    Prefix.swap(Plain);
  }
  while (gNextCandidate < gCandidates.size()) {
    const std::string& C = gCandidates[gNextCandidate++];
    if (C.compare(0, Prefix.size(), Prefix) == 0) return strdup(C.c_str());
  }
  return nullptr;
}

char** Complete(const char* Text, int Start, int) {
  rl_attempted_completion_over = 1;  // never fall back to the current folder's files
  if (!gSession) return nullptr;
  // The words before the one being completed, of the last command on the line.
  std::string Before(rl_line_buffer, std::size_t(Start));
  if (!Before.empty() && rl_completion_quote_character && Before.back() == rl_completion_quote_character)
    Before.pop_back();
  std::vector<std::vector<std::string>> Commands;
  std::string Error;
  if (!SplitCommands(Before, Commands, Error)) return nullptr;
  std::size_t End = Before.find_last_not_of(" \t");
  bool CommandPosition = Commands.empty() || (End != std::string::npos && Before[End] == ';');
  std::vector<std::string> Words = CommandPosition ? std::vector<std::string>() : Commands.back();

  // `open` and the folder of `copy` name local folders: readline's own file
  // name completion, relative to the current folder.
  if (!CommandPosition && ((Words[0] == "open" && Words.size() == 1) || (Words[0] == "copy" && Words.size() == 2))) {
    rl_filename_stat_hook = nullptr;
    return rl_completion_matches(Text, rl_filename_completion_function);
  }
  gCandidates = CompletionCandidates(*gSession, Words);
  // Names with blanks or quotes are quoted as they are inserted.
  rl_filename_completion_desired = !CommandPosition;
  rl_filename_quoting_desired = 1;
  rl_filename_stat_hook = StatNothing;
  return rl_completion_matches(Text, NextCandidate);
}

}  // namespace

std::vector<std::string> CompletionCandidates(TSession& Session, const std::vector<std::string>& Words) {
  std::vector<std::string> List;
  auto Entries = [&](bool Folders, bool Files) {
    for (const TEntryView& E : Session.Entries())
      if (E.Directory ? Folders : Files) List.push_back(E.Name);
  };
  if (Words.empty()) {
    List = ShellCommandNames();
  } else {
    const std::string& Command = Words[0];
    std::size_t Argument = Words.size();  // 1 for the first argument
    if (Command == "cd" && Argument == 1) {
      Entries(true, false);
      List.push_back("..");
    } else if ((Command == "cat" || Command == "copy") && Argument == 1) {
      Entries(false, true);
    } else if (Command == "select" || (Command == "focus" && Argument == 1)) {
      Entries(true, true);
    } else if (Command == "run" && Argument == 1) {
      for (const TActionView& A : Session.Actions()) List.push_back(A.Identifier);
    } else if (Command == "help" && Argument == 1) {
      List = ShellCommandNames();
    }
  }
  std::sort(List.begin(), List.end());
  List.erase(std::unique(List.begin(), List.end()), List.end());
  return List;
}

void BeginCompletion(TSession& Session) {
  gSession = &Session;
  rl_attempted_completion_function = Complete;
  rl_completer_quote_characters = "\"'";
  rl_filename_quote_characters = " \t\"'\\;&|<>()$`*?[]#~";
  rl_completer_word_break_characters = const_cast<char*>(" \t\n;");
  rl_char_is_quoted_p = IsQuoted;
}

void EndCompletion() {
  rl_attempted_completion_function = nullptr;
  gSession = nullptr;
  gCandidates.clear();
}

}  // namespace qp::host::term
