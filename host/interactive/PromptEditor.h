// PromptEditor.h - the host's command-line prompt edited on the terminal with
// readline: the prompted text prefilled with its selection shown; typing or
// Backspace replaces the selection as in an edit box; Escape, Ctrl-G and
// Ctrl-C cancel; file names complete relative to the line's folder; the
// prompted lines that ran have a history of their own, apart from the
// shell's commands.
#pragma once

#include <optional>
#include <string>

#include <readline/history.h>
#include <readline/readline.h>

#include "host/interactive/Listing.h"

namespace qp::host::term {

class TPromptEditor {
 public:
  TPromptEditor() = default;
  ~TPromptEditor();  // frees its keymaps and its history
  TPromptEditor(const TPromptEditor&) = delete;
  TPromptEditor& operator=(const TPromptEditor&) = delete;

  // Edits Text (the bytes SelStart to SelEnd selected) in Folder. Answers the
  // line to run, or nothing when it was cancelled or left blank. Readline's
  // settings are the shell's again when it returns.
  std::optional<std::string> Edit(const std::string& Text, std::size_t SelStart, std::size_t SelEnd,
                                  const std::string& Folder, const TStyle& Style);

 private:
  Keymap Keys();

  Keymap FKeymap = nullptr;  // ours: a copy of the shell's with the edit-box keys
  Keymap FMeta = nullptr;    // ours: its copy of the Escape prefix map
  HISTORY_STATE* FHistory = nullptr;  // ours (malloc'd by readline's history)
};

}  // namespace qp::host::term
