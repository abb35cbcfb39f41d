#include "host/core/Session.h"

#include <exception>
#include <ostream>

#include "frame/CodePage.h"
#include "host/core/ActionList.h"
#include "host/core/Cancel.h"
#include "host/core/CommandError.h"
#include "host/core/CommandTable.h"
#include "host/core/DesktopHost.h"
#include "host/core/FileView.h"
#include "host/core/FirstOpen.h"
#include "host/core/HostEntries.h"
#include "host/core/HostHeap.h"
#include "host/core/HostObjects.h"
#include "host/core/HostOs.h"
#include "host/core/LocalRepository.h"
#include "host/core/PaneNavigation.h"
#include "host/core/Words.h"

namespace qp::host {

// What one session holds: the module, the host's objects, the pane and the
// presenter hooks. The commands get only the parts they work on.
struct TSessionState {
  TSessionState(std::ostream& O, std::ostream& E) : Out(O), Err(E) {}

  std::ostream& Out;
  std::ostream& Err;
  THooks Hooks;
  os::TLoadedModule Module;
  TRef<TApplication> Application;
  TRef<TThreadContext> Thread;
  TRef<TServices> Services;
  TRef<TFileView> Pane;
  TPaneNavigation Navigation{Application, Pane};
  TActionList Registered{Services};
  TUrlOpener Urls{Thread, Pane, Registered, Navigation,
                  [this](const TLoginQuestion& Question, TLogin& Answer) { return AskLogin(Question, Answer); },
                  [this](const TLoginQuestion* Question, const TLogin* Login) { Prime(Question, Login); }};
  THeldLogin HeldLogin;  // wiped with the session
  THeldAnswers HeldAnswers;
  bool Started = false;
  bool Failed = false;

  // The answer that the host's own checkout was given, for the module's
  // first prompt for the same server during the same open: one open asks once.
  TLogin Primed;
  std::string PrimedServer;  // empty: none

  // A login, from the primed answer, the hook or the held one; false when
  // the prompt is cancelled.
  bool AskLogin(const TLoginQuestion& Question, TLogin& Answer);
  void Prime(const TLoginQuestion* Question, const TLogin* Login);
};

namespace {

std::string Utf8(std::u16string_view Text) { return WideToUtf8(Text); }

// What the module shows goes to the hooks; without one a box counts as
// answered with OK and a prompt as dropped.
int PresentBox(TSessionState& S, const desktop::TShownBox& Shown) {
  if (!S.Hooks.ShowMessage) return 1;  // IDOK
  const int Held = AsksQuestion(Shown.Style) ? S.HeldAnswers.Take() : 0;
  return S.Hooks.ShowMessage({Shown.Owner, Utf8(Shown.Caption), Utf8(Shown.Text), Shown.Style, Held});
}

void PresentPrompt(TSessionState& S, const TPromptCall& Call) {
  if (!S.Hooks.Prompt) return;
  S.Hooks.Prompt({Utf8(Call.Caption), Utf8(Call.Directory), Utf8(Call.CommandText), Call.SelStart, Call.SelLength});
}

void PresentBusy(TSessionState& S, bool Busy) {
  if (S.Hooks.BusyChanged) S.Hooks.BusyChanged(Busy);
}

// What the module said in the first box with a warning or error icon that it
// showed from box From on, for the host's own message: the lines after the
// blank line that ends the box's sentence (svn's own words), else its text,
// joined into one line. Empty when it showed no such box.
std::string WarnedSince(std::size_t From) {
  constexpr std::uint32_t kIconMask = 0xF0, kIconError = 0x10, kIconWarning = 0x30;
  const std::vector<desktop::TShownBox>& Boxes = desktop::ShownBoxes();
  for (std::size_t i = From; i < Boxes.size(); ++i) {
    const std::uint32_t Icon = Boxes[i].Style & kIconMask;
    if (Icon != kIconError && Icon != kIconWarning) continue;
    const std::string Text = Utf8(Boxes[i].Text);
    std::size_t Details = Text.find("\n\n");
    if (Details == std::string::npos) Details = Text.find("\r\n\r\n");
    const std::string Words = JoinedLines(Details == std::string::npos ? Text : Text.substr(Details));
    return Words.empty() ? JoinedLines(Text) : Words;
  }
  return {};
}

void ShutdownState(TSessionState& S) {
  if (!S.Application) return;
  // Everything of the module goes before the module: the pane's repository,
  // the commands and observers, the extensions.
  if (S.Pane) S.Pane->Clear();
  if (S.Thread) S.Thread->SetActiveView(nullptr);
  if (S.Services) S.Services->ReleaseAll();
  S.Application->ReleaseExtensions();
  S.Module.Unload();
  SetHostObjects(nullptr, nullptr);
  desktop::End();
  S.Pane.Reset();
  S.Services.Reset();
  S.Thread.Reset();
  S.Application.Reset();
  S.HeldLogin.Wipe();
  S.HeldAnswers.Clear();
  S.Started = false;
}

}  // namespace

bool TSessionState::AskLogin(const TLoginQuestion& Question, TLogin& Answer) {
  if (!PrimedServer.empty() && Question.Server == PrimedServer && !Question.Refused) {
    Answer.User = Primed.User;
    Answer.Password.Assign(Primed.Password.View());
    Prime(nullptr, nullptr);  // once: a refusal asks the person
    return true;
  }
  const TLogin* Held = HeldLogin.Held();
  TLoginRequest Request{Question.Server, Question.User, Held, Question.Realm, Question.Refused};
  if (Hooks.Login) return Hooks.Login(Request, Answer);
  if (!Held) return false;
  Answer.User = Held->User;
  Answer.Password.Assign(Held->Password.View());
  return true;
}

void TSessionState::Prime(const TLoginQuestion* Question, const TLogin* Login) {
  Primed.Password.Wipe();
  PrimedServer.clear();
  if (!Question || !Login) return;
  Primed.User = Login->User;
  Primed.Password.Assign(Login->Password.View());
  PrimedServer = Question->Server;
}

TSession::TSession(std::ostream& Out, std::ostream& Err) : FState(std::make_unique<TSessionState>(Out, Err)) {
  InstallHostHeap();
}

TSession::~TSession() { Shutdown(); }

THooks& TSession::Hooks() { return FState->Hooks; }

bool TSession::Start(const TSessionOptions& Options) {
  TSessionState& S = *FState;
  if (S.Application) {
    S.Err << "vantel: the session has started already\n";
    return false;
  }
  std::string Folder = os::AbsoluteFolder(Options.StartFolder.empty() ? std::string(".") : Options.StartFolder);
  if (Folder.empty() || !os::IsFolder(Folder)) {
    S.Err << "vantel: not a folder: " << Options.StartFolder << '\n';
    return false;
  }

  S.Application = TRef<TApplication>(new TApplication());
  S.Thread = TRef<TThreadContext>(new TThreadContext());
  S.Services = TRef<TServices>(new TServices());
  S.Pane = TRef<TFileView>(new TFileView());
  S.Thread->SetActiveView(S.Pane.Get());
  S.Application->OnPrompt = [&S](const TPromptCall& Call) { PresentPrompt(S, Call); };
  S.Pane->Show(TRef<IRepository>(new TLocalRepository(Folder)).Get());

  SetInterfaceVersion(Options.InterfaceVersion);
  SetHostObjects(static_cast<IExtensionHost*>(S.Application.Get()), S.Thread.Get());
  desktop::Begin({[&S](const desktop::TShownBox& Box) { return PresentBox(S, Box); },
                  [&S](bool Busy) { PresentBusy(S, Busy); },
                  [&S](const TLoginQuestion& Question, TLogin& Answer) { return S.AskLogin(Question, Answer); }});

  std::string Plugin = Options.PluginFile.empty() ? os::JoinPath(os::ExecutableFolder(), os::DefaultModuleName())
                                                  : Options.PluginFile;
  std::string Why;
  if (!S.Module.Load(Plugin, Why)) {
    S.Err << "vantel: cannot load " << Plugin << ": " << Why << '\n';
    Shutdown();
    return false;
  }
  S.Started = true;
  // The host initialises every extension once, with its service object.
  std::vector<TRef<IExtension>> Registered = S.Application->Extensions();
  for (const TRef<IExtension>& E : Registered)
    if (TRef<IExtensionInit> Init = QueryAs<IExtensionInit>(E.Get()))
      Init->Initialize(static_cast<IObserverRegistry*>(S.Services.Get()));
  return true;
}

TStatus TSession::Run(const std::vector<std::string>& Words) {
  TSessionState& S = *FState;
  if (Words.empty()) return TStatus::Ok;
  TStatus Status = TStatus::Failed;
  ClearCancel();  // a cancel stops the command under way, never the next one
  const std::size_t BoxesBefore = desktop::ShownBoxes().size();
  try {
    if (!S.Started) Fail("no module is loaded");
    TStatus Result = RunCommand(TCommandParts(S.Out, S.Navigation, *S.Pane.Get(), S.Urls, S.Registered,
                                              S.Hooks.ActionResult, S.Hooks.FileContent, *S.Application.Get(),
                                              S.HeldLogin, S.HeldAnswers),
                                Words);
    // A cancelled read or copy returns like one that found nothing.
    if (Result == TStatus::Ok && CancelRequested()) FailCancelled();
    // So does a failed one, but the module said so in a box.
    if (Result == TStatus::Ok) {
      if (std::string Warned = WarnedSince(BoxesBefore); !Warned.empty()) Fail(Warned);
    }
    Status = Result;
  } catch (const ECommandError& E) {
    // The host's own error ("cannot list URL") keeps the words of the module's
    // box; a failure that is those words alone says them once, and a command
    // the user cancelled says only that.
    const std::string Warned = WarnedSince(BoxesBefore);
    const bool Add = !Warned.empty() && E.Message != Warned && E.Message != kCancelled;
    S.Err << "vantel: " << Words[0] << ": " << E.Message << (Add ? ": " + Warned : "") << '\n';
  } catch (const std::exception& E) {
    S.Err << "vantel: " << Words[0] << ": " << E.what() << '\n';
  } catch (...) {
    S.Err << "vantel: " << Words[0] << ": failed\n";
  }
  S.Out.flush();
  S.Err.flush();
  if (Status == TStatus::Failed) S.Failed = true;
  return Status;
}

TStatus TSession::RunScript(std::string_view Script) {
  std::vector<std::vector<std::string>> Commands;
  std::string Error;
  if (!SplitCommands(Script, Commands, Error)) {
    FState->Err << "vantel: " << Error << '\n';
    FState->Failed = true;
    return TStatus::Failed;
  }
  bool AnyFailed = false;
  for (const auto& Words : Commands) {
    TStatus Status = Run(Words);
    if (Status == TStatus::Quit) return TStatus::Quit;
    if (Status == TStatus::Failed) AnyFailed = true;
  }
  return AnyFailed ? TStatus::Failed : TStatus::Ok;
}

bool TSession::HadFailure() const { return FState->Failed; }

std::string TSession::Location() {
  try {
    return FState->Navigation.Location();
  } catch (...) {
    return {};
  }
}

bool TSession::LocationIsLocalFolder() {
  try {
    return FState->Navigation.ShowsLocalFolder();
  } catch (...) {
    return false;
  }
}

std::vector<TEntryView> TSession::Entries() {
  std::vector<TEntryView> List;
  TSessionState& S = *FState;
  IRepository* R = S.Pane ? S.Pane->Repository() : nullptr;
  if (!R) return List;
  std::int32_t Count = R->GetCount();
  for (std::int32_t i = 0; i < Count; ++i)
    if (const TFileItem* Item = R->GetItem(i)) List.push_back(DecodeEntry(*Item));
  return List;
}

std::vector<TActionView> TSession::Actions() {
  if (!FState->Services) return {};
  try {
    return FState->Registered.Views();
  } catch (...) {
    return {};
  }
}

std::vector<std::string> TSession::SelectedNames() {
  std::vector<std::string> Names;
  if (FState->Pane)
    for (const std::u16string& N : FState->Pane->Selected()) Names.push_back(Utf8(N));
  return Names;
}

std::string TSession::FocusedName() { return FState->Pane ? Utf8(FState->Pane->Focused()) : std::string(); }

std::int64_t TSession::LiveHeapBlocks() const { return HostHeapLiveBlocks(); }

bool TSession::Busy() const { return desktop::CursorBusy(); }

const std::vector<std::string>& TSession::CommandNames() {
  static const std::vector<std::string> Names = [] {
    std::vector<std::string> List;
    for (const TCommandSpec& C : CommandTable()) List.push_back(C.Name);
    return List;
  }();
  return Names;
}

void TSession::Shutdown() { ShutdownState(*FState); }

}  // namespace qp::host
