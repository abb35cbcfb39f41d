// The interactive shell of the stand-in host: GNU readline for the command
// line, and the module's message boxes, command-line prompt and busy pointer
// drawn on the terminal.
//
// Readline calls back through plain functions, so the one shell of the
// process is reached through gShell while VantelInteractiveMain runs.
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <streambuf>

#include "host/core/HostOs.h"
#include "host/core/Session.h"
#include "host/interactive/Frames.h"
#include "host/interactive/Help.h"
#include "host/interactive/Listing.h"
#include "host/interactive/Spinner.h"
#include "host/interactive/Terminal.h"
#include "host/interactive/TextWidth.h"

namespace qp::host::term {

namespace {

constexpr int kInterruptKey = 3;  // what the key reader answers for Ctrl-C

// Passes everything on to the stream's own buffer and remembers the last
// byte, so the shell can end a command's output that lacks a line feed
// before it draws the next prompt.
class TTrackingBuffer final : public std::streambuf {
 public:
  explicit TTrackingBuffer(std::streambuf* Target) : FTarget(Target) {}
  bool AtLineStart() const { return FLast == '\n'; }
  void MarkLineStart() { FLast = '\n'; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    FLast = traits_type::to_char_type(c);
    return FTarget->sputc(FLast);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > 0) FLast = s[n - 1];
    return FTarget->sputn(s, n);
  }
  int sync() override { return FTarget->pubsync(); }

 private:
  std::streambuf* FTarget;
  char FLast = '\n';
};

class TShell;
TShell* gShell = nullptr;

class TShell {
 public:
  explicit TShell(TSession& Session)
      : FSession(Session),
        FStyle(ColourWanted() ? TStyle::Ansi() : TStyle::Plain()),
        FSpinner([](const std::string& Bytes) { WriteRaw(Bytes); }),
        FOutput(std::cout.rdbuf()) {
    FSavedOutput = std::cout.rdbuf(&FOutput);
  }
  ~TShell() {
    // The prompt's keymaps are shallow copies: only the two tables are ours.
    std::free(FPromptMeta);
    std::free(FPromptKeymap);
    DropPromptHistory();
    FSpinner.Stop();
    std::cout.flush();
    std::cout.rdbuf(FSavedOutput);
  }

  int Run();

  // --- readline callbacks
  static int GetKey(FILE* Stream);
  static char** Complete(const char* Text, int Start, int End);
  static char* NextCandidate(const char* Text, int State);
  static int IsQuoted(char* Line, int Index);
  static int StatNothing(char** Name);
  static int InterruptLine(int, int);
  static int PrefillPrompt();
  static int SelectPrefilled();
  static int InsertReplacing(int Count, int Key);
  static int RuboutReplacing(int Count, int Key);
  static int CancelPrompt(int, int);

 private:
  void SetUpReadline();
  std::string PromptText();
  void Execute(const std::string& Line);
  void RunCommand(const std::vector<std::string>& Words);
  void ChangeFolder(const std::vector<std::string>& Words);
  void EndOutputLine();
  void Print(const std::vector<std::string>& Lines);

  // What the module shows.
  int ShowMessageBox(const TMessageBox& Box);
  void ShowPrompt(const TCommandPrompt& Prompt);
  void BusyChanged(bool Busy);
  void QuietSpinner();

  // The prompted lines that ran have a history of their own, kept apart
  // from the shell's commands.
  HISTORY_STATE* SwapInPromptHistory();
  void SwapOutPromptHistory(HISTORY_STATE* Shell);
  void DropPromptHistory();

  std::vector<std::string> CandidatesFor(const std::vector<std::string>& Before, bool CommandPosition);
  Keymap PromptKeymap();

  TSession& FSession;
  TStyle FStyle;
  TSpinner FSpinner;
  std::optional<TEchoOff> FEchoOff;
  TTrackingBuffer FOutput;
  std::streambuf* FSavedOutput = nullptr;
  bool FQuit = false;

  // Completion: the candidates of the word being completed.
  std::vector<std::string> FCandidates;
  std::size_t FNextCandidate = 0;
  bool FLineInterrupted = false;

  // The prompted line while it is edited.
  std::string FPrefill;
  std::size_t FSelStart = 0, FSelEnd = 0;
  bool FCancelled = false;
  Keymap FPromptKeymap = nullptr;
  Keymap FPromptMeta = nullptr;  // its copy of the Escape prefix map
  HISTORY_STATE* FPromptHistory = nullptr;  // ours (malloc'd by readline's history)
};

// --- readline callbacks -------------------------------------------------------

// Keys come through here so that Ctrl-C, which arrives as a signal while
// readline waits, reaches readline as a key of its own.
// (The handler restarts interrupted reads, so readline's own reader would
// only see the interrupt with the next key.)
int TShell::GetKey(FILE*) {
  int c = ReadInputByte();
  return c == -2 ? kInterruptKey : c < 0 ? EOF : c;
}

int TShell::InterruptLine(int, int) {
  rl_point = rl_end;
  rl_redisplay();
  WriteRaw("^C\n");
  rl_replace_line("", 0);
  gShell->FLineInterrupted = true;
  rl_done = 1;
  return 0;
}

// A backslash makes the next character part of the word.
int TShell::IsQuoted(char* Line, int Index) {
  int Backslashes = 0;
  while (Index - Backslashes - 1 >= 0 && Line[Index - Backslashes - 1] == '\\') ++Backslashes;
  return Backslashes % 2;
}

// Entry names are not files of the current folder: readline must not look
// them up there to decide whether to add a "/".
int TShell::StatNothing(char** Name) {
  std::free(*Name);
  *Name = strdup("");
  return 1;
}

char* TShell::NextCandidate(const char* Text, int State) {
  TShell& S = *gShell;
  if (State == 0) S.FNextCandidate = 0;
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
  while (S.FNextCandidate < S.FCandidates.size()) {
    const std::string& C = S.FCandidates[S.FNextCandidate++];
    if (C.compare(0, Prefix.size(), Prefix) == 0) return strdup(C.c_str());
  }
  return nullptr;
}

char** TShell::Complete(const char* Text, int Start, int) {
  TShell& S = *gShell;
  rl_attempted_completion_over = 1;  // never fall back to the current folder's files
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
  S.FCandidates = S.CandidatesFor(Words, CommandPosition);
  // Names with blanks or quotes are quoted as they are inserted.
  rl_filename_completion_desired = !CommandPosition;
  rl_filename_quoting_desired = 1;
  rl_filename_stat_hook = StatNothing;
  return rl_completion_matches(Text, NextCandidate);
}

std::vector<std::string> TShell::CandidatesFor(const std::vector<std::string>& Words, bool CommandPosition) {
  std::vector<std::string> List;
  auto Entries = [&](bool Folders, bool Files) {
    for (const TEntryView& E : FSession.Entries())
      if (E.Directory ? Folders : Files) List.push_back(E.Name);
  };
  if (CommandPosition) {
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
      for (const TActionView& A : FSession.Actions()) List.push_back(A.Identifier);
    } else if (Command == "help" && Argument == 1) {
      List = ShellCommandNames();
    }
  }
  std::sort(List.begin(), List.end());
  List.erase(std::unique(List.begin(), List.end()), List.end());
  return List;
}

// --- the loop -------------------------------------------------------------------

void TShell::SetUpReadline() {
  rl_readline_name = "vantel";
  rl_catch_signals = 0;  // Ctrl-C is ours (see GetKey)
  rl_catch_sigwinch = 1;
  rl_getc_function = GetKey;
  rl_attempted_completion_function = Complete;
  rl_completer_quote_characters = "\"'";
  rl_filename_quote_characters = " \t\"'\\;&|<>()$`*?[]#~";
  rl_completer_word_break_characters = const_cast<char*>(" \t\n;");
  rl_char_is_quoted_p = IsQuoted;
  rl_bind_key(kInterruptKey, InterruptLine);
  CatchInterrupts();
  using_history();
}

std::string TShell::PromptText() {
  std::string Where = FSession.Location();
  if (FSession.LocationIsLocalFolder()) {
    const char* Home = std::getenv("HOME");
    std::size_t n = Home ? std::strlen(Home) : 0;
    if (n > 1 && Where.compare(0, n, Home) == 0 && (Where.size() == n || Where[n] == '/'))
      Where = "~" + Where.substr(n);
  }
  // Readline counts the prompt's width without what sits between \001 and \002.
  auto Invisible = [](const std::string& Sequence) { return Sequence.empty() ? "" : "\001" + Sequence + "\002"; };
  std::string Colour = FStyle.Bold.empty() ? "" : FSession.LocationIsLocalFolder() ? "\033[1;32m" : "\033[1;35m";
  return Invisible(FStyle.Dim) + "vantel " + Invisible(FStyle.Reset) + Invisible(Colour) + Where +
         Invisible(FStyle.Reset) + " > ";
}

int TShell::Run() {
  SetUpReadline();
  FSession.Hooks().ShowMessage = [this](const TMessageBox& Box) { return ShowMessageBox(Box); };
  FSession.Hooks().Prompt = [this](const TCommandPrompt& Prompt) { ShowPrompt(Prompt); };
  FSession.Hooks().BusyChanged = [this](bool Busy) { BusyChanged(Busy); };
  std::cout << FStyle.Dim << "Type help for the commands; Tab completes; Ctrl-D leaves." << FStyle.Reset << "\n";
  std::cout.flush();

  while (!FQuit) {
    std::string Prompt = PromptText();
    char* Raw = readline(Prompt.c_str());
    if (!Raw) {  // Ctrl-D, or the terminal went away
      std::cout << "\n";
      break;
    }
    std::string Line(Raw);
    std::free(Raw);
    if (FLineInterrupted) {
      FLineInterrupted = false;
      continue;
    }
    if (Line.find_first_not_of(" \t") == std::string::npos) continue;
    HIST_ENTRY* Last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    if (!Last || Line != Last->line) add_history(Line.c_str());
    Execute(Line);
  }
  FSession.Hooks() = {};
  FSession.Shutdown();
  return 0;
}

void TShell::EndOutputLine() {
  std::cout.flush();
  if (!FOutput.AtLineStart()) {
    // Output without a final line feed (a file's contents, say) is marked,
    // so the prompt starts on a line of its own.
    std::cout << FStyle.Dim << "⏎" << FStyle.Reset << "\n";
    std::cout.flush();
  }
  std::cerr.flush();
  FOutput.MarkLineStart();
}

void TShell::Print(const std::vector<std::string>& Lines) {
  for (const std::string& L : Lines) std::cout << L << "\n";
}

void TShell::Execute(const std::string& Line) {
  std::vector<std::vector<std::string>> Commands;
  std::string Error;
  if (!SplitCommands(Line, Commands, Error)) {
    std::cerr << "vantel: " << Error << "\n";
    return;
  }
  for (const auto& Words : Commands) {
    RunCommand(Words);
    QuietSpinner();
    EndOutputLine();
    if (FQuit) return;
    // Ctrl-C during a command (it ends the module's child run too) drops
    // the rest of the line.
    if (TakeInterrupt()) {
      std::cout << FStyle.Dim << "(interrupted)" << FStyle.Reset << "\n";
      std::cout.flush();
      return;
    }
  }
}

void TShell::RunCommand(const std::vector<std::string>& Words) {
  const std::string& Name = Words[0];
  if (Name == "help") {
    Print(HelpText(Words.size() > 1 ? Words[1] : std::string(), FStyle));
  } else if (Name == "ls" && Words.size() == 1) {
    if (FSession.Location().empty()) {
      std::cerr << "vantel: ls: the pane shows nothing\n";
      return;
    }
    Print(FormatListing(FSession.Entries(), {FSession.SelectedNames(), FSession.FocusedName()}, FStyle));
  } else if (Name == "actions" && Words.size() == 1) {
    Print(FormatActions(FSession.Actions(), FStyle));
  } else if (Name == "cd" && Words.size() == 2) {
    ChangeFolder(Words);
  } else if (Name == "exit" || Name == "quit") {
    FQuit = true;
  } else if (FSession.Run(Words) == TStatus::Quit) {
    FQuit = true;
  }
}

// `cd` takes a path of entry names too: "a/b" steps twice, ".." goes up.
void TShell::ChangeFolder(const std::vector<std::string>& Words) {
  const std::string& Path = Words[1];
  bool Listed = false;
  for (const TEntryView& E : FSession.Entries()) Listed = Listed || E.Name == Path;
  if (Listed) {
    FSession.Run(Words);
    return;
  }
  std::size_t Begin = 0;
  while (Begin <= Path.size()) {
    std::size_t End = Path.find('/', Begin);
    if (End == std::string::npos) End = Path.size();
    std::string Step = Path.substr(Begin, End - Begin);
    Begin = End + 1;
    if (Step.empty() || Step == ".") continue;
    TStatus Status = Step == ".." ? FSession.Run({"up"}) : FSession.Run({"cd", Step});
    if (Status != TStatus::Ok) return;
  }
}

// --- what the module shows ------------------------------------------------------

void TShell::QuietSpinner() {
  FSpinner.Stop();
  FEchoOff.reset();
}

void TShell::BusyChanged(bool Busy) {
  if (Busy) {
    if (!OutputIsTerminal()) return;
    std::cout.flush();
    std::fflush(stdout);
    if (!FEchoOff) FEchoOff.emplace();
    FSpinner.Start();
  } else {
    QuietSpinner();
  }
}

int TShell::ShowMessageBox(const TMessageBox& Box) {
  QuietSpinner();
  EndOutputLine();
  std::vector<TButton> Buttons = ButtonsOf(Box.Style);
  std::size_t Focus = DefaultButtonOf(Box.Style, Buttons.size());
  TBoxPicture Picture = DrawMessageBox(Box.Caption, Box.Text, Box.Style, Buttons, Focus, TerminalWidth(), FStyle);
  Print(Picture.Lines);
  std::cout.flush();
  const std::size_t Below = Picture.Lines.size() - Picture.ButtonLine;  // lines from the cursor up to the buttons
  int Escape = EscapeButtonOf(Buttons);
  for (;;) {
    TKey Key = ReadKey();
    std::size_t Was = Focus;
    if (Key == TKey::Enter) break;
    if (Key == TKey::EndOfInput) break;  // nobody left to answer: the focused button
    if ((Key == TKey::Escape || Key == TKey::Interrupt) && Escape >= 0) {
      Focus = std::size_t(Escape);
      break;
    }
    if (Key == TKey::Right || Key == TKey::Tab) Focus = (Focus + 1) % Buttons.size();
    if (Key == TKey::Left || Key == TKey::BackTab) Focus = (Focus + Buttons.size() - 1) % Buttons.size();
    if (Focus != Was) {
      WriteRaw("\033[" + std::to_string(Below) + "A\r" + ButtonLine(Buttons, Focus, Picture.InnerWidth, FStyle) +
               "\033[" + std::to_string(Below) + "B\r");
    }
  }
  return Buttons[Focus].Answer;
}

// The prompted line's keymap: the user's own, with typing, Backspace, Escape
// and Ctrl-G changed to act on the selection first.
Keymap TShell::PromptKeymap() {
  if (FPromptKeymap) return FPromptKeymap;
  Keymap Base = rl_get_keymap();
  Keymap Map = rl_copy_keymap(Base);
  for (int c = 0; c < 256; ++c) {
    if (Map[c].type != ISFUNC) continue;
    if (Map[c].function == rl_insert) Map[c].function = InsertReplacing;
    if (Map[c].function == rl_rubout) Map[c].function = RuboutReplacing;
  }
  Map[7].type = ISFUNC;  // Ctrl-G
  Map[7].function = CancelPrompt;
  Map[kInterruptKey].type = ISFUNC;
  Map[kInterruptKey].function = CancelPrompt;
  // Escape alone: the Escape prefix map's "any other key", which readline
  // takes when nothing follows the Escape within the key sequence timeout.
  // The prefix map is copied, so the shell's own keymap keeps its Escape.
  if (Map[ESC].type == ISKMAP) {
    Keymap Meta = FPromptMeta = rl_copy_keymap(reinterpret_cast<Keymap>(Map[ESC].function));
    Meta[ANYOTHERKEY].type = ISFUNC;
    Meta[ANYOTHERKEY].function = CancelPrompt;
    Map[ESC].function = reinterpret_cast<rl_command_func_t*>(Meta);
  } else {
    Map[ESC].type = ISFUNC;
    Map[ESC].function = CancelPrompt;
  }
  FPromptKeymap = Map;
  return Map;
}

int TShell::PrefillPrompt() {
  TShell& S = *gShell;
  rl_insert_text(S.FPrefill.c_str());
  rl_point = int(S.FSelEnd);
  return 0;
}

// Readline drops a mark made before its first display, so the selection is
// made just before the first key is read, and drawn at once.
int TShell::SelectPrefilled() {
  TShell& S = *gShell;
  if (S.FSelEnd > S.FSelStart) {
    rl_mark = int(S.FSelStart);
    rl_point = int(S.FSelEnd);
    rl_activate_mark();
    rl_redisplay();
  }
  return 0;
}

// Typing over the selection replaces it, as in an edit box.
int TShell::InsertReplacing(int Count, int Key) {
  if (rl_mark_active_p()) {
    int From = std::min(rl_mark, rl_point), To = std::max(rl_mark, rl_point);
    rl_delete_text(From, To);
    rl_point = rl_mark = From;
    rl_deactivate_mark();
  }
  return rl_insert(Count, Key);
}

int TShell::RuboutReplacing(int Count, int Key) {
  if (rl_mark_active_p() && rl_mark != rl_point) {
    int From = std::min(rl_mark, rl_point), To = std::max(rl_mark, rl_point);
    rl_delete_text(From, To);
    rl_point = rl_mark = From;
    rl_deactivate_mark();
    return 0;
  }
  return rl_rubout(Count, Key);
}

// The cancelled line stays on the screen as it was, without its selection.
int TShell::CancelPrompt(int, int) {
  gShell->FCancelled = true;
  rl_deactivate_mark();
  rl_point = rl_end;
  rl_redisplay();
  rl_done = 1;
  return 0;
}

// Answers the shell's own history state (the caller gives it back with
// SwapOutPromptHistory).
HISTORY_STATE* TShell::SwapInPromptHistory() {
  HISTORY_STATE* Shell = history_get_history_state();
  if (FPromptHistory) {
    history_set_history_state(FPromptHistory);
  } else {
    HISTORY_STATE Empty{};
    history_set_history_state(&Empty);
  }
  return Shell;
}

void TShell::SwapOutPromptHistory(HISTORY_STATE* Shell) {
  std::free(FPromptHistory);
  FPromptHistory = history_get_history_state();
  history_set_history_state(Shell);
  std::free(Shell);
}

void TShell::DropPromptHistory() {
  if (!FPromptHistory) return;
  HISTORY_STATE* Shell = history_get_history_state();
  history_set_history_state(FPromptHistory);
  clear_history();                  // the entries
  std::free(history_list());        // and their table
  history_set_history_state(Shell);
  std::free(Shell);
  std::free(FPromptHistory);
  FPromptHistory = nullptr;
}

void TShell::ShowPrompt(const TCommandPrompt& Prompt) {
  QuietSpinner();
  EndOutputLine();
  FPrefill = Prompt.CommandText;
  FSelStart = ByteOffsetOfUtf16(FPrefill, Prompt.SelStart);
  FSelEnd = ByteOffsetOfUtf16(FPrefill, long(Prompt.SelStart) + std::max<long>(Prompt.SelLength, 0));
  if (Prompt.SelStart < 0) FSelStart = FSelEnd = 0;
  FCancelled = false;
  Print(DrawPromptTitle(Prompt.Caption, Prompt.Directory, FPrefill.substr(FSelStart, FSelEnd - FSelStart),
                        ShellName(), FStyle));
  std::cout.flush();

  // What the prompt changes of readline, put back when it ends. File names
  // complete relative to the line's folder while it is edited.
  Keymap ShellKeymap = rl_get_keymap();
  rl_hook_func_t* ShellStartup = rl_startup_hook;
  rl_hook_func_t* ShellPreInput = rl_pre_input_hook;
  rl_completion_func_t* ShellCompletion = rl_attempted_completion_function;
  rl_icppfunc_t* ShellStatHook = rl_filename_stat_hook;
  const char* Timeout = rl_variable_value("keyseq-timeout");
  std::string ShellTimeout = Timeout ? Timeout : "500";
  std::string ShellFolder = os::CurrentFolder();
  rl_set_keymap(PromptKeymap());
  rl_startup_hook = PrefillPrompt;
  rl_pre_input_hook = SelectPrefilled;
  rl_attempted_completion_function = nullptr;  // the line's file names, as a shell completes them
  rl_filename_stat_hook = nullptr;
  rl_variable_bind("keyseq-timeout", "120");
  rl_variable_bind("enable-active-region", "on");
  rl_variable_bind("active-region-start-color", "\033[7m");
  rl_variable_bind("active-region-end-color", "\033[27m");
  bool InFolder = ::chdir(Prompt.Directory.c_str()) == 0;

  std::string PromptText = FStyle.Bold.empty() ? "$ " : "\001" + FStyle.Bold + "\002$ \001" + FStyle.Reset + "\002";
  HISTORY_STATE* ShellHistory = SwapInPromptHistory();
  char* Raw = readline(PromptText.c_str());
  bool Runs = Raw && !FCancelled && std::string(Raw).find_first_not_of(" \t") != std::string::npos;
  if (Runs) add_history(Raw);
  SwapOutPromptHistory(ShellHistory);

  if (InFolder && ::chdir(ShellFolder.c_str()) != 0) std::cerr << "vantel: cannot return to " << ShellFolder << "\n";
  rl_variable_bind("keyseq-timeout", ShellTimeout.c_str());
  rl_attempted_completion_function = ShellCompletion;
  rl_filename_stat_hook = ShellStatHook;
  rl_startup_hook = ShellStartup;
  rl_pre_input_hook = ShellPreInput;
  rl_set_keymap(ShellKeymap);

  // Readline ends a line it did not accept itself without a line feed.
  if (!Raw || FCancelled) std::cout << "\n";
  std::string Line = Raw ? Raw : "";
  std::free(Raw);
  if (!Runs) {
    std::cout << FStyle.Dim << "(cancelled)" << FStyle.Reset << "\n";
    std::cout.flush();
    return;
  }
  std::cout.flush();
  std::string Error;
  int Status = RunWithShell(Line, Prompt.Directory, Error);
  FOutput.MarkLineStart();
  if (Status < 0)
    std::cerr << "vantel: " << Error << "\n";
  else if (Status != 0)
    std::cout << FStyle.Warning << "[exit status " << Status << "]" << FStyle.Reset << "\n";
  // The line may have changed the folder: the pane shows it as it is now.
  if (FSession.LocationIsLocalFolder()) FSession.Run({"refresh"});
}

}  // namespace

}  // namespace qp::host::term

int VantelInteractiveMain(qp::host::TSession& Session) {
  qp::host::term::TShell Shell(Session);
  qp::host::term::gShell = &Shell;
  int Status = Shell.Run();
  qp::host::term::gShell = nullptr;
  return Status;
}
