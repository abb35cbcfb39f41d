// Session.h - one run of the stand-in host: the loaded module, the one file
// pane, and the command language that drives them.
//
// Batch mode and the interactive shell share this class. A session writes each
// command's output to its output stream and diagnostics to its error stream;
// what the module shows to a person (message boxes, the command-line prompt,
// the busy pointer) goes through THooks, which the batch mode fills with
// printers and the interactive shell with its own drawing.
//
// Only one session exists at a time: the host's exported entry points have no
// context argument, so they reach the live session's objects through a
// process-wide pointer that the session sets while it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/CommandError.h"
#include "host/core/Login.h"
#include "host/core/Views.h"
#include "host/core/Words.h"

namespace qp::host {

// A message box as the module asked for it. Texts are UTF-8.
struct TMessageBox {
  void* Owner = nullptr;
  std::string Caption;
  std::string Text;
  std::uint32_t Style = 0;
  // For a box that asks a question: the answer that the `answer` command
  // held for it, 0 when none.
  int HeldAnswer = 0;
};

// The host's command-line prompt as the module asked for it (UTF-8 texts;
// SelStart and SelLength count UTF-16 units, as the module gives them).
struct TCommandPrompt {
  std::string Caption;
  std::string Directory;
  std::string CommandText;
  std::int32_t SelStart = 0;
  std::int32_t SelLength = 0;
};

// A login prompt as the module (or the host's own checkout) asked for it.
struct TLoginRequest {
  std::string Server;            // "scheme://host:port"
  std::string User;              // the name offered; empty when none
  const TLogin* Held = nullptr;  // what an earlier `login` command holds, if any
  std::string Realm;             // as the server names it; empty when unknown
  bool Refused = false;          // the server refused the answer given before
};

// What a person would see. Each hook may be replaced on its own. Without one
// a box counts as answered with OK and a prompt as dropped; batch mode fills
// them with its printers (host/batch/BatchPrinters.h).
struct THooks {
  // Shows the box and answers the button pressed (IDOK = 1). (Not named
  // MessageBox: the Windows headers define that name as a macro.)
  std::function<int(const TMessageBox&)> ShowMessage;
  // Shows the prompt. The prompted line is the presenter's to run or drop.
  std::function<void(const TCommandPrompt&)> Prompt;
  // The module showed (true) or cleared (false) the busy pointer.
  std::function<void(bool Busy)> BusyChanged;
  // What `run` answered; without this hook it prints result<TAB>true|false.
  std::function<void(bool Result)> ActionResult;
  // What `cat` read from the entry Name; without this hook it prints the
  // bytes as they are.
  std::function<void(const std::string& Name, std::string_view Bytes)> FileContent;
  // Asks for a login into Answer; false when it is cancelled. Without this
  // hook the held login answers, else the prompt counts as cancelled.
  std::function<bool(const TLoginRequest& Request, TLogin& Answer)> Login;
};

struct TSessionOptions {
  std::string PluginFile;              // empty: the module next to the executable
  std::int32_t InterfaceVersion = 250;  // what the host reports to the module
  std::string StartFolder;             // empty: the current folder
};

struct TSessionState;

class TSession {
 public:
  TSession(std::ostream& Out, std::ostream& Err);
  ~TSession();  // releases every object of the module, then unloads it
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // Loads the module, initialises its extensions and shows the start folder.
  // False (with a diagnostic) when the module could not be loaded.
  bool Start(const TSessionOptions& Options);

  // Replace before or after Start.
  THooks& Hooks();

  // Runs one command given as words (the first is the command's name).
  TStatus Run(const std::vector<std::string>& Words);
  // Splits a line into commands (";" and line feeds outside quotes) and words,
  // and runs them in order: Quit when `quit` ended them, else Failed when any
  // of them failed, else Ok.
  TStatus RunScript(std::string_view Script);
  // Some command of this session has failed (batch mode's exit status 1).
  bool HadFailure() const;

  // What the interactive shell shows besides the commands' output.
  std::string Location();                 // as `pwd` prints it
  bool LocationIsLocalFolder();           // the pane shows one of the host's folders
  std::vector<TEntryView> Entries();      // as `ls` lists them
  std::vector<TActionView> Actions();     // notifies the observers first
  std::vector<std::string> SelectedNames();
  std::string FocusedName();              // empty when none
  std::int64_t LiveHeapBlocks() const;
  bool Busy() const;                      // the busy pointer is showing

  // The names of the command language, for help and completion.
  static const std::vector<std::string>& CommandNames();

  // Ends the session's use of the module early: releases everything and
  // unloads it (the destructor does the same when it has not happened).
  void Shutdown();

 private:
  std::unique_ptr<TSessionState> FState;
};

}  // namespace qp::host

// The interactive shell's entry point, called when standard input is a
// terminal and no -c was given; returns the process's exit status. The shell
// (host/interactive, target vantel_interactive) defines it; while that folder
// does not exist the host links a fallback that runs the batch loop on
// standard input.
int VantelInteractiveMain(qp::host::TSession& Session);
