// The interactive shell of the stand-in host: GNU readline for the command
// line, and the module's message boxes, command-line prompt and busy pointer
// drawn on the terminal.
//
// Readline calls back through plain functions, so the one shell of the
// process is reached through gShell while VantelInteractiveMain runs.
#include <readline/history.h>
#include <readline/readline.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "host/core/Cancel.h"
#include "host/core/HostOs.h"
#include "host/core/Session.h"
#include "host/core/WordMatch.h"
#include "host/interactive/Completion.h"
#include "host/interactive/History.h"
#include "host/interactive/Frames.h"
#include "host/interactive/Help.h"
#include "host/interactive/Listing.h"
#include "host/interactive/MessageBoxDialog.h"
#include "host/interactive/PromptEditor.h"
#include "host/interactive/ShellWords.h"
#include "host/interactive/Spinner.h"
#include "host/interactive/Terminal.h"
#include "host/interactive/TextWidth.h"
#include "host/interactive/TrackingBuffer.h"

namespace qp::host::term {

namespace {

class TShell;
TShell* gShell = nullptr;

// The words of a command with "~" put for the home folder where the command
// takes a local folder: `open FOLDER`, `copy NAME FOLDER`, `cd PATH`. Other
// words, and URLs, stay as typed.
std::vector<std::string> WithHomeExpanded(std::vector<std::string> Words) {
  const char* Home = std::getenv("HOME");
  if (!Home || Words.empty()) return Words;
  std::size_t Folder = 0;
  if ((Words[0] == "open" || Words[0] == "cd") && Words.size() == 2) Folder = 1;
  if (Words[0] == "copy" && Words.size() == 3) Folder = 2;
  if (Folder != 0) Words[Folder] = ExpandHome(Words[Folder], Home);
  return Words;
}

// The bytes of the regular files at and below Path, never through a link.
std::int64_t BytesBelow(const std::filesystem::path& Path) {
  std::error_code Error;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(Path, Error))) {
    auto Size = std::filesystem::file_size(Path, Error);
    return Error ? 0 : std::int64_t(Size);
  }
  std::int64_t Bytes = 0;
  for (std::filesystem::recursive_directory_iterator It(Path, Error), End; !Error && It != End; It.increment(Error)) {
    std::error_code SizeError;
    if (It->is_regular_file(SizeError) && !It->is_symlink(SizeError)) {
      auto Size = It->file_size(SizeError);
      if (!SizeError) Bytes += std::int64_t(Size);
    }
  }
  return Bytes;
}

// The names of a folder's regular files and folders.
std::set<std::string> EntriesIn(const std::string& Folder) {
  std::set<std::string> Names;
  std::error_code Error;
  for (std::filesystem::directory_iterator It(std::filesystem::u8path(Folder), Error), End; !Error && It != End;
       It.increment(Error)) {
    std::error_code KindError;
    if (It->is_symlink(KindError) || !(It->is_regular_file(KindError) || It->is_directory(KindError))) continue;
    Names.insert(It->path().filename().u8string());
  }
  return Names;
}

class TShell {
 public:
  explicit TShell(TSession& Session)
      : FSession(Session),
        FStyle(ColourWanted() ? TStyle::Ansi() : TStyle::Plain()),
        FSpinner([](const std::string& Bytes) { WriteRaw(Bytes); }),
        FOutput(std::cout.rdbuf()),
        FErrors(std::cerr.rdbuf()) {
    // Whatever a command writes clears the spinner's line first.
    FOutput.BeforeWrite([this] { FSpinner.Stop(); });
    FErrors.BeforeWrite([this] { FSpinner.Stop(); });
    FSavedOutput = std::cout.rdbuf(&FOutput);
    FSavedErrors = std::cerr.rdbuf(&FErrors);
  }
  ~TShell() {
    FSpinner.Stop();
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(FSavedOutput);
    std::cerr.rdbuf(FSavedErrors);
  }

  int Run();

  // --- readline callbacks
  static int GetKey(FILE* Stream);
  static int InterruptLine(int, int);

 private:
  void SetUpReadline();
  std::string PromptText();
  void Execute(const std::string& Line);
  void RunCommand(const std::vector<std::string>& Words);
  void ChangeFolder(const std::vector<std::string>& Words);
  bool RunsEnabled(const std::string& Identifier);
  void ReportCopy(const std::vector<std::string>& Words, bool Replaced);
  std::function<std::string()> CopyProgressOf(const std::vector<std::string>& Words);
  void EndOutputLine();
  void Print(const std::vector<std::string>& Lines);

  // What the module shows.
  int ShowMessageBox(const TMessageBox& Box);
  void ShowPrompt(const TCommandPrompt& Prompt);
  void ShowActionResult(bool Result);
  void ShowFileContent(const std::string& Name, std::string_view Bytes);
  bool AskLogin(const TLoginRequest& Request, TLogin& Answer);
  void BeginWork(const std::vector<std::string>& Words);
  void ShowSpinner();
  void QuietSpinner();

  TSession& FSession;
  TStyle FStyle;
  TSpinner FSpinner;
  std::optional<TEchoOff> FEchoOff;
  TTrackingBuffer FOutput, FErrors;
  std::streambuf* FSavedOutput = nullptr;  // std::cout's own, put back at the end
  std::streambuf* FSavedErrors = nullptr;  // std::cerr's own, likewise
  TPromptEditor FEditor;
  std::string FHistoryFile;
  bool FQuit = false;
  bool FLineInterrupted = false;
  // What became of the prompted line of the command under way.
  enum class TPrompted { None, Cancelled, Ran } FPrompted = TPrompted::None;
  int FPromptedStatus = 0;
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

// --- the loop -------------------------------------------------------------------

void TShell::SetUpReadline() {
  rl_readline_name = "vantel";
  rl_catch_signals = 0;  // Ctrl-C is ours (see GetKey)
  rl_catch_sigwinch = 1;
  rl_getc_function = GetKey;
  BeginCompletion(FSession);
  rl_bind_key(kInterruptKey, InterruptLine);
  CatchInterrupts();
  using_history();
  FHistoryFile = HistoryFile();
  if (!LoadHistory(FHistoryFile)) FHistoryFile.clear();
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
  FSession.Hooks().ActionResult = [this](bool Result) { ShowActionResult(Result); };
  FSession.Hooks().FileContent = [this](const std::string& Name, std::string_view Bytes) {
    ShowFileContent(Name, Bytes);
  };
  FSession.Hooks().Login = [this](const TLoginRequest& Request, TLogin& Answer) { return AskLogin(Request, Answer); };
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
    // A line with a password is kept nowhere, not even for the arrow keys.
    HIST_ENTRY* Last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    if (!HoldsPassword(Line) && (!Last || Line != Last->line)) {
      add_history(Line.c_str());
      AppendNewestToHistory(FHistoryFile);
    }
    // Nor on the screen: the typed line goes, and the shell says what it holds.
    if (HoldsPassword(Line) && OutputIsTerminal()) {
      WriteRaw("\033[1A\r\033[J");
      std::cout << FStyle.Dim << "login held for the next login prompt (the typed line is cleared)" << FStyle.Reset
                << "\n";
    }
    Execute(Line);
  }
  EndCompletion();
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
  for (const auto& Typed : Commands) {
    std::vector<std::string> Words = WithHomeExpanded(Typed);
    BeginWork(Words);
    RunCommand(Words);
    QuietSpinner();
    EndOutputLine();
    if (FQuit) return;
    if (EndingSignal() != 0) {  // SIGTERM or SIGHUP: the session ends
      FQuit = true;
      return;
    }
    // Ctrl-C during a command (it cancels the module's child run too, and
    // the command says so) drops the rest of the line.
    if (TakeInterrupt()) return;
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
    // Folders first, as a local pane lists; each part in the pane's order.
    std::vector<TEntryView> Entries = FSession.Entries();
    std::stable_partition(Entries.begin(), Entries.end(), [](const TEntryView& E) { return E.Directory; });
    Print(FormatListing(Entries, {FSession.SelectedNames(), FSession.FocusedName()}, FStyle));
  } else if (Name == "actions" && Words.size() == 1) {
    Print(FormatActions(FSession.Actions(), FStyle));
  } else if (Name == "cd" && Words.size() == 2) {
    ChangeFolder(Words);
  } else if (Name == "exit" || Name == "quit") {
    FQuit = true;
  } else if (Name == "run" && Words.size() == 2 && !RunsEnabled(Words[1])) {
    return;
  } else {
    const bool Copy = Name == "copy" && Words.size() == 3;
    std::error_code Error;
    const bool Existed =
        Copy && std::filesystem::exists(std::filesystem::u8path(os::JoinPath(os::AbsoluteFolder(Words[2]), Words[1])), Error);
    TStatus Status = FSession.Run(Words);
    if (Status == TStatus::Quit) FQuit = true;
    if (Status == TStatus::Ok && Copy) ReportCopy(Words, Existed);
  }
}

// A person asks for a command only when it is enabled: a disabled one says
// why and runs nothing. (Batch mode runs it as the host may.)
bool TShell::RunsEnabled(const std::string& Identifier) {
  std::vector<TActionView> Actions = FSession.Actions();
  std::vector<std::string> Identifiers;
  for (const TActionView& A : Actions) Identifiers.push_back(A.Identifier);
  std::size_t i = MatchIgnoringCase(Identifiers, Identifier);
  if (i != kNoMatch && !Actions[i].Enabled) {
    std::cout << FStyle.Warning << Actions[i].Identifier << " is disabled: "
              << (FSession.LocationIsLocalFolder() ? "this folder is not in a working copy"
                                                   : "a repository is not a working copy")
              << FStyle.Reset << "\n";
    return false;
  }
  return true;
}

// While `copy` runs, the spinner says how far it has come: the size of the
// file that has appeared in the target folder since it began (the copy's
// temporary file), against the entry's size in the listing; for a folder
// entry, the bytes written so far below the folder that has appeared (the
// export's temporary folder), whose whole is not known.
std::function<std::string()> TShell::CopyProgressOf(const std::vector<std::string>& Words) {
  if (Words.size() != 3 || Words[0] != "copy") return {};
  std::int64_t Total = -1;
  bool Known = false;
  for (const TEntryView& E : FSession.Entries())
    if (E.Name == Words[1]) Known = true, Total = E.Directory ? -1 : E.Size;
  std::string Folder = os::AbsoluteFolder(Words[2]);
  if (!Known || Folder.empty() || !os::IsFolder(Folder)) return {};
  auto Before = std::make_shared<const std::set<std::string>>(EntriesIn(Folder));
  return [Folder, Before, Total] {
    std::int64_t Written = -1;
    for (const std::string& Name : EntriesIn(Folder))
      if (!Before->count(Name))
        Written = std::max(Written, BytesBelow(std::filesystem::u8path(os::JoinPath(Folder, Name))));
    return Written < 0 ? std::string() : CopyProgress(Written, Total);
  };
}

// `copy` tells where the file or folder went, and whether it replaced a file
// there.
void TShell::ReportCopy(const std::vector<std::string>& Words, bool Replaced) {
  std::string Target = os::JoinPath(os::AbsoluteFolder(Words[2]), Words[1]);
  std::error_code Error;
  const auto Path = std::filesystem::u8path(Target);
  if (std::filesystem::is_directory(std::filesystem::symlink_status(Path, Error))) {
    std::cout << FStyle.Dim << "wrote " << Target << "/ (" << HumanSize(BytesBelow(Path)) << ")" << FStyle.Reset
              << "\n";
    return;
  }
  auto Size = std::filesystem::file_size(Path, Error);
  if (Error)
    std::cerr << "vantel: copy: nothing was written to " << Target << "\n";
  else
    std::cout << FStyle.Dim << (Replaced ? "replaced " : "wrote ") << Target << " (" << HumanSize(std::int64_t(Size)) << ")" << FStyle.Reset
              << "\n";
}

// `cd` takes a path too. A local pane goes to the local folder it names,
// absolute or from where the pane is; a repository pane steps through entry
// names ("a/b" steps twice, ".." goes up), and stays where it was when a
// step fails.
void TShell::ChangeFolder(const std::vector<std::string>& Words) {
  const std::string& Path = Words[1];
  bool Listed = false;
  for (const TEntryView& E : FSession.Entries()) Listed = Listed || E.Name == Path;
  if (Listed) {
    FSession.Run(Words);
    return;
  }
  std::string Where = FSession.Location();
  bool InRepository = Where.find("://") != std::string::npos;
  if (!InRepository && (FSession.LocationIsLocalFolder() || Path[0] == '/')) {
    std::string Target = LocalTarget(FSession.LocationIsLocalFolder() ? Where : "/", Path);
    if (!os::IsFolder(Target)) {
      std::cerr << "vantel: cd: not a folder: " << Path << "\n";
      return;
    }
    FSession.Run({"open", Target});
    return;
  }
  if (InRepository && Path[0] == '/') {
    std::cerr << "vantel: cd: the pane shows a repository and stays there: " << Path
              << " would be a local folder (open " << Path << " shows it); cd NAME and cd .. move in the repository\n";
    return;
  }
  FSession.Run({"cd", Path});  // the steps all or none
}

// --- what the module shows ------------------------------------------------------

void TShell::QuietSpinner() {
  FSpinner.Stop();
  FEchoOff.reset();
}

// A command may call into the module for a while (a checkout, a listing, a
// read): the spinner shows once it lasts, and typing waits for the prompt.
void TShell::BeginWork(const std::vector<std::string>& Words) {
  FSpinner.SetDetail(CopyProgressOf(Words));
  FPrompted = TPrompted::None;
  ClearCancel();  // a Ctrl-C at the prompt was for the line being typed
  ShowSpinner();
}

void TShell::ShowSpinner() {
  if (!OutputIsTerminal()) return;
  std::cout.flush();
  std::fflush(stdout);
  if (!FEchoOff) FEchoOff.emplace();
  FSpinner.Start();
}

// The user name (Enter keeps the one offered) and the password, typed
// without echo; Ctrl-C or the input's end cancels. The typed password is
// wiped once the answer holds it.
bool TShell::AskLogin(const TLoginRequest& Request, TLogin& Answer) {
  QuietSpinner();
  EndOutputLine();
  std::string User, Password;
  Password.reserve(1024);  // typed in place: no copy left behind by growth
  std::string Offered = Request.User.empty() ? "" : " [" + Request.User + "]";
  std::string Realm = Request.Realm.empty() ? "" : " (" + Request.Realm + ")";
  if (Request.Refused) std::cout << "The server refused that login.\n" << std::flush;
  // A login held by the `login` command answers the first prompt.
  if (Request.Held && !Request.Refused) {
    std::cout << FStyle.Dim << "using the held login of " << Request.Held->User << " for " << Request.Server << Realm
              << FStyle.Reset << "\n";
    Answer.User = Request.Held->User;
    Answer.Password.Assign(Request.Held->Password.View());
    ShowSpinner();
    return true;
  }
  bool Given = ReadLine("User for " + Request.Server + Realm + Offered + ": ", true, User) &&
               ReadLine("Password: ", false, Password);
  if (Given) {
    Answer.User = User.empty() ? Request.User : User;
    Answer.Password.Assign(Password);
  } else if (!CancelRequested()) {  // Esc; Ctrl-C cancels the whole command, which says so
    std::cout << FStyle.Dim << "(login cancelled)" << FStyle.Reset << "\n";
    std::cout.flush();
  }
  WipeString(Password);
  ShowSpinner();  // the work goes on
  return Given;
}

// What `run` did, in words. After a prompted line its exit status says how
// the command went; `true` would only say that the line was offered. A run
// that Ctrl-C stopped says nothing here: the command's error says
// "cancelled".
void TShell::ShowActionResult(bool Result) {
  if (FPrompted == TPrompted::Ran) {
    bool Done = FPromptedStatus == 0;
    std::cout << (Done ? FStyle.Dim : FStyle.Warning) << (Done ? "done" : "failed") << " (exit status "
              << FPromptedStatus << ")" << FStyle.Reset << "\n";
  } else if (FPrompted == TPrompted::Cancelled) {
    std::cout << FStyle.Dim << "cancelled" << FStyle.Reset << "\n";
  } else if (!CancelRequested()) {
    std::cout << (Result ? FStyle.Dim : FStyle.Warning) << (Result ? "done" : "failed") << FStyle.Reset << "\n";
  }
}

// A file's bytes go to the terminal as they are, unless they would garble
// it; then the shell says so and how to have them. Elsewhere (a pipe, a
// file) they pass whole.
void TShell::ShowFileContent(const std::string& Name, std::string_view Bytes) {
  if (OutputIsTerminal() && LooksBinary(Bytes)) {
    std::cout << FStyle.Warning << Name << " holds binary content (" << HumanSize(std::int64_t(Bytes.size()))
              << "), not shown here: copy " << QuotedWord(Name) << " FOLDER writes it to a file" << FStyle.Reset
              << "\n";
    return;
  }
  std::cout.write(Bytes.data(), std::streamsize(Bytes.size()));
}

int TShell::ShowMessageBox(const TMessageBox& Box) {
  QuietSpinner();
  EndOutputLine();
  if (Box.HeldAnswer) return Box.HeldAnswer;  // the `answer` command chose already
  return RunMessageBox(Box, FStyle);
}

void TShell::ShowPrompt(const TCommandPrompt& Prompt) {
  QuietSpinner();
  EndOutputLine();
  std::string Text = Prompt.CommandText;
  std::size_t SelStart = ByteOffsetOfUtf16(Text, Prompt.SelStart);
  std::size_t SelEnd = ByteOffsetOfUtf16(Text, long(Prompt.SelStart) + std::max<long>(Prompt.SelLength, 0));
  if (Prompt.SelStart < 0) SelStart = SelEnd = 0;
  Print(DrawPromptTitle(Prompt.Caption, Prompt.Directory, Text.substr(SelStart, SelEnd - SelStart), ShellName(),
                        FStyle));
  std::cout.flush();

  std::optional<std::string> Line = FEditor.Edit(Text, SelStart, SelEnd, Prompt.Directory, FStyle);
  ClearCancel();  // a Ctrl-C there cancelled the line, not the command
  if (!Line) {
    FPrompted = TPrompted::Cancelled;  // `run` says so
    return;
  }
  std::cout.flush();
  std::string Error;
  int Status = RunWithShell(*Line, Prompt.Directory, Error);
  FOutput.MarkLineStart();
  FPrompted = TPrompted::Ran;
  FPromptedStatus = Status < 0 ? 127 : Status;
  if (Status < 0) std::cerr << "vantel: " << Error << "\n";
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
