#include "host/core/Session.h"

#include <algorithm>
#include <exception>
#include <map>
#include <ostream>

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"
#include "host/core/DesktopHost.h"
#include "host/core/FileView.h"
#include "host/core/HostEntries.h"
#include "host/core/HostHeap.h"
#include "host/core/HostObjects.h"
#include "host/core/HostOs.h"
#include "host/core/LocalRepository.h"
#include "host/core/PathRecord.h"

namespace qp::host {

namespace {

constexpr std::uint64_t kUnixEpochIn100ns = 116444736000000000ull;
constexpr char kGoToRepository[] = "SVNToRepository";

// A command's failure: the message goes to the error stream.
struct ECommandError {
  std::string Message;
};
[[noreturn]] void Fail(std::string Message) { throw ECommandError{std::move(Message)}; }

std::string Utf8(std::u16string_view Text) { return WideToUtf8(Text); }

std::int64_t UnixSeconds(const TFileTime& Time) {
  std::int64_t Units = std::int64_t((std::uint64_t(Time.High) << 32 | Time.Low) - kUnixEpochIn100ns);
  // Floor division, so times before 1970 round down.
  return Units >= 0 ? Units / 10000000 : -((-Units + 9999999) / 10000000);
}

bool LooksLikeUrl(const std::string& Text) { return Text.find("://") != std::string::npos; }

// The lines of a text, line ends of any kind (CR LF, CR, LF) taken apart.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> Lines;
  std::string Line;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c == '\r' || c == '\n') {
      Lines.push_back(std::move(Line));
      Line.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      Line += c;
    }
  }
  if (!Line.empty()) Lines.push_back(std::move(Line));  // a final line end adds no empty line
  return Lines;
}

// A path received from a repository, owned here: texts and a shell item list.
using TReceivedPath = THostPath;

}  // namespace

class TSessionState {
 public:
  TSessionState(std::ostream& O, std::ostream& E) : Out(O), Err(E) {}

  std::ostream& Out;
  std::ostream& Err;
  THooks Hooks;
  os::TLoadedModule Module;
  TRef<TApplication> Application;
  TRef<TThreadContext> Thread;
  TRef<TServices> Services;
  TRef<TFileView> Pane;
  const void* PluginTag = nullptr;  // learnt from the module's first repository
  bool Started = false;
  bool Failed = false;

  // --- what a person sees

  int PresentBox(const desktop::TShownBox& Shown) {
    TMessageBox Box{Shown.Owner, Utf8(Shown.Caption), Utf8(Shown.Text), Shown.Style};
    if (Hooks.ShowMessage) return Hooks.ShowMessage(Box);
    Out << "message\t" << EscapeField(Box.Caption) << '\t' << Box.Style << '\n';
    for (const std::string& Line : LinesOf(Box.Text)) Out << Line << '\n';
    Out << "end\n";
    Out.flush();
    return 1;  // IDOK
  }

  void PresentPrompt(const TPromptCall& Call) {
    TCommandPrompt Prompt{Utf8(Call.Caption), Utf8(Call.Directory), Utf8(Call.CommandText), Call.SelStart,
                          Call.SelLength};
    if (Hooks.Prompt) return Hooks.Prompt(Prompt);
    Out << "prompt\t" << EscapeField(Prompt.Caption) << '\t' << EscapeField(Prompt.Directory) << '\t'
        << EscapeField(Prompt.CommandText) << '\t' << Prompt.SelStart << '\t' << Prompt.SelLength << '\n';
    Out.flush();
  }

  void PresentBusy(bool Busy) {
    if (Hooks.BusyChanged) Hooks.BusyChanged(Busy);
  }

  // --- the pane

  IRepository& Shown() {
    IRepository* R = Pane ? Pane->Repository() : nullptr;
    if (!R) Fail("the pane shows nothing");
    return *R;
  }

  // The entry that a command names; an error when the pane does not list it.
  TFileItem& Entry(const std::string& Name) {
    std::int32_t i = Pane->Find(Utf8ToWide(Name));
    TFileItem* Item = i < 0 ? nullptr : Shown().GetItem(i);
    if (!Item) Fail("no entry named '" + Name + "'");
    return *Item;
  }

  static bool IsDesktopPath(const TPath& P) {
    return !P.Provider && (desktop::IsDesktopItemIdList(P.ItemIdList) ||
                           (!P.ItemIdList && WideView(P.Directory).empty() && WideView(P.VirtualPath).empty()));
  }

  TRef<IRepository> FromFactories(const TPath& Path) {
    for (const TRef<IExtension>& E : Application->Extensions()) {
      TRef<IRepositoryFactory> Factory = QueryAs<IRepositoryFactory>(E.Get());
      if (!Factory) continue;
      TRef<IRepository> R;
      Factory->CreateRepository(&Path, R.Put());
      if (R) return R;
    }
    return {};
  }

  // Shows a path that a repository handed out: a module's through the
  // factories, the desktop, or one of the host's folders.
  void ShowPath(TPath& Path) {
    if (Path.Provider) {
      TRef<IRepository> R = FromFactories(Path);
      if (!R) Fail("no extension opens this path");
      Pane->Show(R.Get());
      return;
    }
    if (IsDesktopPath(Path)) {
      if (Path.ItemIdList) desktop::ReleaseItemIdList(Path.ItemIdList);
      Path.ItemIdList = nullptr;
      Pane->Show(TRef<IRepository>(TLocalRepository::Desktop()).Get());
      return;
    }
    ShowFolder(Utf8(WideView(Path.Directory)));
  }

  void ShowFolder(const std::string& Folder) {
    std::string Absolute = os::AbsoluteFolder(Folder);
    if (Absolute.empty() || !os::IsFolder(Absolute)) Fail("not a folder: " + Folder);
    Pane->Show(TRef<IRepository>(new TLocalRepository(Absolute)).Get());
  }

  std::string Location() {
    TReceivedPath P;
    Shown().GetPath(&P.Path);
    if (P.Path.Provider) return Utf8(WideView(P.Path.VirtualPath));
    if (IsDesktopPath(P.Path)) return "desktop";
    return Utf8(WideView(P.Path.Directory));
  }

  bool ShowsLocalFolder() {
    if (!Pane || !Pane->Repository()) return false;
    TReceivedPath P;
    Shown().GetPath(&P.Path);
    return !P.Path.Provider && !IsDesktopPath(P.Path);
  }

  // --- extensions

  TRef<IExtensionInfo> Info() {
    for (const TRef<IExtension>& E : Application->Extensions())
      if (TRef<IExtensionInfo> I = QueryAs<IExtensionInfo>(E.Get())) return I;
    Fail("no extension is registered");
  }

  TRef<IAction> ActionNamed(const std::string& Identifier) {
    for (const TRef<IAction>& A : Services->Actions()) {
      AnsiRef Id = nullptr;
      A->GetIdentifier(&Id);
      AnsiString Owned = AnsiString::Adopt(Id);
      if (Owned.View() == Identifier) return A;
    }
    return {};
  }

  // `open URL`: the first time, the host has no path of the module's to build
  // on, so it goes the way a user does: a working copy of the URL (empty, just
  // the administrative folder) in a scratch pane, and the module's
  // go-to-repository command run there. The repository it opens carries the
  // module's provider tag, which later opens reuse with the factory.
  void OpenUrl(const std::string& Url) {
    if (PluginTag) {
      THostPath Path;
      AssignPath(&Path.Path, nullptr, u"", Utf8ToWide(Url), PluginTag);
      TRef<IRepository> R = FromFactories(Path.Path);
      if (!R) Fail("no extension opens " + Url);
      Pane->Show(R.Get());
      return;
    }
    TRef<IAction> GoTo = ActionNamed(kGoToRepository);
    if (!GoTo) Fail("no extension offers a way into a repository");
    std::string Temp = os::MakeTempFolder();
    if (Temp.empty()) Fail("cannot make a temporary folder");
    // The temporary folder goes on every way out.
    struct TRemove {
      std::string Folder;
      ~TRemove() { os::RemoveTree(Folder); }
    } Remove{Temp};
    std::string Copy = os::JoinPath(Temp, "wc");
    if (os::RunQuiet({"svn", "checkout", "--non-interactive", "--depth", "empty", "--quiet", Url, Copy}, Temp) != 0)
      Fail("svn cannot check out " + Url);

    TRef<TFileView> Scratch(new TFileView());
    Scratch->Show(TRef<IRepository>(new TLocalRepository(Copy)).Get());
    Thread->SetActiveView(Scratch.Get());
    bool Ran = false;
    try {
      Services->NotifyObservers();
      Ran = GoTo->Execute();
    } catch (...) {
      Thread->SetActiveView(Pane.Get());
      throw;
    }
    Thread->SetActiveView(Pane.Get());
    Services->NotifyObservers();  // the observers look at the real pane again

    TRef<IRepository> Opened(Scratch->Repository());
    Scratch->Clear();
    TReceivedPath P;
    if (Opened) Opened->GetPath(&P.Path);
    if (!Ran || !Opened || !P.Path.Provider) Fail("the extension did not open " + Url);
    PluginTag = P.Path.Provider;
    Pane->Show(Opened.Get());
  }

  // --- the commands

  using TWords = std::vector<std::string>;

  void NeedArgs(const TWords& W, std::size_t Least, std::size_t Most, const char* Usage) {
    if (W.size() - 1 < Least || W.size() - 1 > Most) Fail(std::string("usage: ") + Usage);
  }

  TStatus Command(const TWords& W) {
    const std::string& Name = W[0];
    if (Name == "open") {
      NeedArgs(W, 1, 1, "open FOLDER|URL");
      if (LooksLikeUrl(W[1]))
        OpenUrl(W[1]);
      else
        ShowFolder(W[1]);
    } else if (Name == "pwd") {
      NeedArgs(W, 0, 0, "pwd");
      Out << EscapeField(Location()) << '\n';
    } else if (Name == "ls") {
      NeedArgs(W, 0, 0, "ls");
      IRepository& R = Shown();
      std::int32_t Count = R.GetCount();
      for (std::int32_t i = 0; i < Count; ++i) {
        const TFileItem* Item = R.GetItem(i);
        if (!Item) continue;
        Out << ((Item->Flags & kFlagDirectory) ? 'd' : '-') << '\t' << Item->Size << '\t' << Item->Revision << '\t'
            << FormatUtc(UnixSeconds(Item->LastWriteTime)) << '\t' << EscapeField(Utf8(EntryName(*Item))) << '\n';
      }
    } else if (Name == "count") {
      NeedArgs(W, 0, 0, "count");
      Out << Shown().GetCount() << '\n';
    } else if (Name == "listed") {
      NeedArgs(W, 0, 0, "listed");
      Out << (Shown().IsListed() ? "true" : "false") << '\n';
    } else if (Name == "caps") {
      NeedArgs(W, 0, 0, "caps");
      Out << unsigned(Shown().GetCapabilities()) << '\n';
    } else if (Name == "cd") {
      NeedArgs(W, 1, 1, "cd NAME");
      TFileItem& Item = Entry(W[1]);
      bool Local = ShowsLocalFolder();
      if (Local && !(Item.Flags & kFlagDirectory)) Fail("not a folder: " + W[1]);
      TReceivedPath P;
      Shown().GetChildPath(&Item, &P.Path);
      if (Local && WideView(P.Path.Directory).empty()) Fail("not a folder: " + W[1]);
      ShowPath(P.Path);
    } else if (Name == "up") {
      NeedArgs(W, 0, 0, "up");
      TReceivedPath P;
      Shown().GetParentPath(&P.Path);
      ShowPath(P.Path);
    } else if (Name == "cat") {
      NeedArgs(W, 1, 1, "cat NAME");
      TFileItem& Item = Entry(W[1]);
      if (Item.Flags & kFlagDirectory) Fail("not a file: " + W[1]);
      AnsiRef Bytes = nullptr;
      Shown().ReadContent(&Item, &Bytes);
      AnsiString Owned = AnsiString::Adopt(Bytes);
      Out.write(Owned.View().data(), std::streamsize(Owned.View().size()));
    } else if (Name == "copy") {
      NeedArgs(W, 2, 2, "copy NAME FOLDER");
      TFileItem& Item = Entry(W[1]);
      if (Item.Flags & kFlagDirectory) Fail("not a file: " + W[1]);
      std::string Folder = os::AbsoluteFolder(W[2]);
      if (Folder.empty() || !os::IsFolder(Folder)) Fail("not a folder: " + W[2]);
      WideString Target(Utf8ToWide(Folder));
      Shown().CopyFileTo(&Item, Target.Get());
    } else if (Name == "refresh") {
      NeedArgs(W, 0, 0, "refresh");
      Shown().Refresh();
    } else if (Name == "select") {
      std::set<std::u16string> Names;
      for (std::size_t i = 1; i < W.size(); ++i) {
        Entry(W[i]);
        Names.insert(Utf8ToWide(W[i]));
      }
      Pane->Select(std::move(Names));
    } else if (Name == "focus") {
      NeedArgs(W, 1, 1, "focus NAME");
      Entry(W[1]);
      Pane->Focus(Utf8ToWide(W[1]));
    } else if (Name == "actions") {
      NeedArgs(W, 0, 0, "actions");
      for (const TActionView& A : Actions())
        Out << EscapeField(A.Identifier) << '\t' << (A.Enabled ? "true" : "false") << '\t'
            << EscapeField(A.Caption) << '\t' << EscapeField(A.Description) << '\n';
    } else if (Name == "run") {
      NeedArgs(W, 1, 1, "run IDENTIFIER");
      TRef<IAction> A = ActionNamed(W[1]);
      if (!A) Fail("no command " + W[1]);
      Services->NotifyObservers();
      bool Result = A->Execute();
      Out << "result\t" << (Result ? "true" : "false") << '\n';
    } else if (Name == "name") {
      NeedArgs(W, 0, 0, "name");
      WideString Text;
      BSTR Raw = nullptr;
      Info()->GetName(&Raw);
      Text = WideString::Adopt(Raw);
      Out << EscapeField(Utf8(Text.View())) << '\n';
    } else if (Name == "about") {
      NeedArgs(W, 0, 0, "about");
      Info()->About();
    } else if (Name == "heap") {
      NeedArgs(W, 0, 0, "heap");
      Out << HostHeapLiveBlocks() << '\n';
    } else if (Name == "quit") {
      NeedArgs(W, 0, 0, "quit");
      return TStatus::Quit;
    } else {
      Fail("unknown command: " + Name);
    }
    return TStatus::Ok;
  }

  std::vector<TActionView> Actions() {
    Services->NotifyObservers();
    std::vector<TActionView> List;
    for (const TRef<IAction>& A : Services->Actions()) {
      TActionView V;
      AnsiRef Id = nullptr;
      A->GetIdentifier(&Id);
      V.Identifier = Utf8(AnsiToWide(AnsiString::Adopt(Id).View()));
      V.Enabled = A->GetEnabled();
      BSTR Caption = nullptr, Description = nullptr;
      A->GetCaption(&Caption);
      V.Caption = Utf8(WideString::Adopt(Caption).View());
      A->GetDescription(&Description);
      V.Description = Utf8(WideString::Adopt(Description).View());
      List.push_back(std::move(V));
    }
    return List;
  }

  void Shutdown() {
    if (!Application) return;
    // Everything of the module goes before the module: the pane's repository,
    // the commands and observers, the extensions.
    if (Pane) Pane->Clear();
    if (Thread) Thread->SetActiveView(nullptr);
    if (Services) Services->ReleaseAll();
    Application->ReleaseExtensions();
    Module.Unload();
    SetHostObjects(nullptr, nullptr);
    desktop::End();
    Pane.Reset();
    Services.Reset();
    Thread.Reset();
    Application.Reset();
    Started = false;
  }
};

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
  S.Application->OnPrompt = [&S](const TPromptCall& Call) { S.PresentPrompt(Call); };
  S.Pane->Show(TRef<IRepository>(new TLocalRepository(Folder)).Get());

  SetInterfaceVersion(Options.InterfaceVersion);
  SetHostObjects(static_cast<IExtensionHost*>(S.Application.Get()), S.Thread.Get());
  desktop::Begin({[&S](const desktop::TShownBox& Box) { return S.PresentBox(Box); },
                  [&S](bool Busy) { S.PresentBusy(Busy); }});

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
  try {
    if (!S.Started) Fail("no module is loaded");
    Status = S.Command(Words);
  } catch (const ECommandError& E) {
    S.Err << "vantel: " << Words[0] << ": " << E.Message << '\n';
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
    return FState->Location();
  } catch (...) {
    return {};
  }
}

bool TSession::LocationIsLocalFolder() {
  try {
    return FState->ShowsLocalFolder();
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
  for (std::int32_t i = 0; i < Count; ++i) {
    const TFileItem* Item = R->GetItem(i);
    if (!Item) continue;
    TEntryView V;
    V.Directory = (Item->Flags & kFlagDirectory) != 0;
    V.Size = Item->Size;
    V.Revision = Item->Revision;
    V.LastWriteUnix = UnixSeconds(Item->LastWriteTime);
    V.Name = Utf8(EntryName(*Item));
    List.push_back(std::move(V));
  }
  return List;
}

std::vector<TActionView> TSession::Actions() {
  if (!FState->Services) return {};
  try {
    return FState->Actions();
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
  static const std::vector<std::string> Names = {"open",   "pwd",  "ls",     "count",   "listed", "caps",
                                                 "cd",     "up",   "cat",    "copy",    "refresh", "select",
                                                 "focus",  "actions", "run", "name",    "about",  "heap",
                                                 "quit"};
  return Names;
}

void TSession::Shutdown() { FState->Shutdown(); }

}  // namespace qp::host
