// Readline calls back through plain functions: the line being edited is
// reached through gEdit while Edit runs.
#include "host/interactive/PromptEditor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <vector>

#include "host/core/HostOs.h"
#include "host/interactive/Terminal.h"

namespace qp::host::term {

namespace {

struct TEditState {
  std::string Prefill;
  std::size_t SelStart = 0, SelEnd = 0;
  bool Cancelled = false;
};
TEditState* gEdit = nullptr;

int PrefillLine() {
  rl_insert_text(gEdit->Prefill.c_str());
  rl_point = int(gEdit->SelEnd);
  return 0;
}

// Readline drops a mark made before its first display, so the selection is
// made just before the first key is read, and drawn at once.
int SelectPrefilled() {
  if (gEdit->SelEnd > gEdit->SelStart) {
    rl_mark = int(gEdit->SelStart);
    rl_point = int(gEdit->SelEnd);
    rl_activate_mark();
    rl_redisplay();
  }
  return 0;
}

// Deletes the active selection; false when there is none.
bool DeleteSelection() {
  if (!rl_mark_active_p() || rl_mark == rl_point) return false;
  int From = std::min(rl_mark, rl_point), To = std::max(rl_mark, rl_point);
  rl_delete_text(From, To);
  rl_point = rl_mark = From;
  rl_deactivate_mark();
  return true;
}

// Typing over the selection replaces it, as in an edit box.
int InsertReplacing(int Count, int Key) {
  DeleteSelection();
  rl_deactivate_mark();
  return rl_insert(Count, Key);
}

int RuboutReplacing(int Count, int Key) { return DeleteSelection() ? 0 : rl_rubout(Count, Key); }

// The cancelled line stays on the screen as it was, without its selection.
int CancelLine(int, int) {
  gEdit->Cancelled = true;
  rl_deactivate_mark();
  rl_point = rl_end;
  rl_redisplay();
  rl_done = 1;
  return 0;
}

// Everything of readline's that the editor changes, put back as it was when
// the saver goes: the keymap, the hooks, the completion, the variables, and
// the current folder (file names complete relative to the line's folder).
class TReadlineSettings {
 public:
  TReadlineSettings()
      : FKeymap(rl_get_keymap()),
        FStartup(rl_startup_hook),
        FPreInput(rl_pre_input_hook),
        FCompletion(rl_attempted_completion_function),
        FStatHook(rl_filename_stat_hook),
        FFolder(os::CurrentFolder()) {
    for (const char* Name : kVariables) {
      const char* Value = rl_variable_value(Name);
      FValues.push_back(Value ? std::optional<std::string>(Value) : std::nullopt);
    }
  }
  ~TReadlineSettings() {
    for (std::size_t i = 0; i < std::size(kVariables); ++i)
      if (FValues[i]) rl_variable_bind(kVariables[i], FValues[i]->c_str());
    rl_attempted_completion_function = FCompletion;
    rl_filename_stat_hook = FStatHook;
    rl_startup_hook = FStartup;
    rl_pre_input_hook = FPreInput;
    rl_set_keymap(FKeymap);
    if (FEntered && ::chdir(FFolder.c_str()) != 0) std::cerr << "vantel: cannot return to " << FFolder << "\n";
  }
  TReadlineSettings(const TReadlineSettings&) = delete;
  TReadlineSettings& operator=(const TReadlineSettings&) = delete;

  void Enter(const std::string& Folder) { FEntered = ::chdir(Folder.c_str()) == 0; }

  static constexpr const char* kVariables[] = {"keyseq-timeout", "enable-active-region", "active-region-start-color",
                                               "active-region-end-color"};

 private:
  Keymap FKeymap;
  rl_hook_func_t* FStartup;
  rl_hook_func_t* FPreInput;
  rl_completion_func_t* FCompletion;
  rl_icppfunc_t* FStatHook;
  std::string FFolder;
  bool FEntered = false;
  std::vector<std::optional<std::string>> FValues;
};

// The shell's history swapped out for the prompted lines' while it lives.
class THistorySwap {
 public:
  explicit THistorySwap(HISTORY_STATE*& Prompted) : FPrompted(Prompted), FShell(history_get_history_state()) {
    if (FPrompted) {
      history_set_history_state(FPrompted);
    } else {
      HISTORY_STATE Empty{};
      history_set_history_state(&Empty);
    }
  }
  ~THistorySwap() {
    std::free(FPrompted);
    FPrompted = history_get_history_state();
    history_set_history_state(FShell);
    std::free(FShell);
  }
  THistorySwap(const THistorySwap&) = delete;
  THistorySwap& operator=(const THistorySwap&) = delete;

 private:
  HISTORY_STATE*& FPrompted;
  HISTORY_STATE* FShell;  // ours until it is set back
};

}  // namespace

TPromptEditor::~TPromptEditor() {
  // The keymaps are shallow copies: only the two tables are ours.
  std::free(FMeta);
  std::free(FKeymap);
  if (!FHistory) return;
  HISTORY_STATE* Shell = history_get_history_state();
  history_set_history_state(FHistory);
  clear_history();            // the entries
  std::free(history_list());  // and their table
  history_set_history_state(Shell);
  std::free(Shell);
  std::free(FHistory);
}

// The prompted line's keymap: the user's own, with typing, Backspace, Escape
// and Ctrl-G changed to act on the selection first.
Keymap TPromptEditor::Keys() {
  if (FKeymap) return FKeymap;
  Keymap Map = rl_copy_keymap(rl_get_keymap());
  for (int c = 0; c < 256; ++c) {
    if (Map[c].type != ISFUNC) continue;
    if (Map[c].function == rl_insert) Map[c].function = InsertReplacing;
    if (Map[c].function == rl_rubout) Map[c].function = RuboutReplacing;
  }
  Map[7].type = ISFUNC;  // Ctrl-G
  Map[7].function = CancelLine;
  Map[kInterruptKey].type = ISFUNC;
  Map[kInterruptKey].function = CancelLine;
  // Escape alone: the Escape prefix map's "any other key", which readline
  // takes when nothing follows the Escape within the key sequence timeout.
  // The prefix map is copied, so the shell's own keymap keeps its Escape.
  if (Map[ESC].type == ISKMAP) {
    Keymap Meta = FMeta = rl_copy_keymap(reinterpret_cast<Keymap>(Map[ESC].function));
    Meta[ANYOTHERKEY].type = ISFUNC;
    Meta[ANYOTHERKEY].function = CancelLine;
    Map[ESC].function = reinterpret_cast<rl_command_func_t*>(Meta);
  } else {
    Map[ESC].type = ISFUNC;
    Map[ESC].function = CancelLine;
  }
  FKeymap = Map;
  return Map;
}

std::optional<std::string> TPromptEditor::Edit(const std::string& Text, std::size_t SelStart, std::size_t SelEnd,
                                               const std::string& Folder, const TStyle& Style) {
  TEditState State{Text, SelStart, SelEnd, false};
  gEdit = &State;
  char* Raw = nullptr;
  {
    TReadlineSettings Saved;
    rl_set_keymap(Keys());
    rl_startup_hook = PrefillLine;
    rl_pre_input_hook = SelectPrefilled;
    rl_attempted_completion_function = nullptr;  // the line's file names, as a shell completes them
    rl_filename_stat_hook = nullptr;
    rl_variable_bind("keyseq-timeout", "120");
    rl_variable_bind("enable-active-region", "on");
    rl_variable_bind("active-region-start-color", "\033[7m");
    rl_variable_bind("active-region-end-color", "\033[27m");
    Saved.Enter(Folder);

    std::string Prompt = Style.Bold.empty() ? "$ " : "\001" + Style.Bold + "\002$ \001" + Style.Reset + "\002";
    THistorySwap History(FHistory);
    Raw = readline(Prompt.c_str());
    if (Raw && !State.Cancelled && std::string(Raw).find_first_not_of(" \t") != std::string::npos) add_history(Raw);
  }
  gEdit = nullptr;
  // Readline ends a line it did not accept itself without a line feed.
  if (!Raw || State.Cancelled) std::cout << "\n";
  std::optional<std::string> Line;
  if (Raw && !State.Cancelled && std::string(Raw).find_first_not_of(" \t") != std::string::npos) Line = Raw;
  std::free(Raw);
  return Line;
}

}  // namespace qp::host::term
