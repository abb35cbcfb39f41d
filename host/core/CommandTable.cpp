#include "host/core/CommandTable.h"

#include <algorithm>
#include <limits>
#include <set>

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"
#include "host/core/CommandError.h"
#include "host/core/FirstOpen.h"
#include "host/core/HostHeap.h"
#include "host/core/PathRecord.h"

namespace qp::host {

namespace {

constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

bool LooksLikeUrl(const std::string& Text) { return Text.find("://") != std::string::npos; }

// A URL as typed, without the trailing "/" that would double the next
// step's separator; the root of a file:/// URL keeps its own.
std::string WithoutTrailingSlash(std::string Url) {
  std::size_t Path = Url.find("://") + 3;
  while (Url.size() > Path + 1 && Url.back() == '/') Url.pop_back();
  return Url;
}

// The number of single-byte edits (insert, delete, replace, swap two
// neighbours) that turn A into B.
std::size_t EditDistance(const std::string& A, const std::string& B) {
  std::vector<std::vector<std::size_t>> D(A.size() + 1, std::vector<std::size_t>(B.size() + 1));
  for (std::size_t i = 0; i <= A.size(); ++i) D[i][0] = i;
  for (std::size_t j = 0; j <= B.size(); ++j) D[0][j] = j;
  for (std::size_t i = 1; i <= A.size(); ++i) {
    for (std::size_t j = 1; j <= B.size(); ++j) {
      D[i][j] = std::min({D[i - 1][j] + 1, D[i][j - 1] + 1, D[i - 1][j - 1] + (A[i - 1] == B[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && A[i - 1] == B[j - 2] && A[i - 2] == B[j - 1])
        D[i][j] = std::min(D[i][j], D[i - 2][j - 2] + 1);
    }
  }
  return D[A.size()][B.size()];
}

// "unknown command: sl (did you mean ls?)" when a command is near enough.
std::string UnknownCommand(const std::string& Name) {
  const char* Nearest = nullptr;
  std::size_t Best = 3;  // at most two edits away
  for (const TCommandSpec& C : CommandTable()) {
    std::size_t D = EditDistance(Name, C.Name);
    if (D < Best && D < std::string(C.Name).size()) {
      Best = D;
      Nearest = C.Name;
    }
  }
  std::string Message = "unknown command: " + Name;
  if (Nearest) Message += std::string(" (did you mean ") + Nearest + "?)";
  return Message;
}

TRef<IExtensionInfo> Info(TSessionState& S) {
  for (const TRef<IExtension>& E : S.Application->Extensions())
    if (TRef<IExtensionInfo> I = QueryAs<IExtensionInfo>(E.Get())) return I;
  Fail("no extension is registered");
}

// `open URL`: the factories once the module's tag is known, else the way
// through a working copy.
void OpenUrl(TSessionState& S, const std::string& Url) {
  if (!S.PluginTag) return OpenThroughWorkingCopy(S, Url);
  THostPath Path;
  AssignPath(&Path.Path, nullptr, u"", Utf8ToWide(Url), S.PluginTag);
  TRef<IRepository> R = S.Navigation.FromFactories(Path.Path);
  if (!R) Fail("no extension opens " + Url);
  S.Navigation.ShowListed(*R.Get());
}

// A file entry that a command reads; a folder is an error.
TFileItem& FileEntry(TSessionState& S, const std::string& Name) {
  TFileItem& Item = S.Navigation.Entry(Name);
  if (Item.Flags & kFlagDirectory) Fail("not a file: " + Name);
  return Item;
}

TStatus Open(TSessionState& S, const TWords& W) {
  if (LooksLikeUrl(W[1]))
    OpenUrl(S, WithoutTrailingSlash(W[1]));
  else
    S.Navigation.ShowFolder(W[1]);
  return TStatus::Ok;
}

TStatus Pwd(TSessionState& S, const TWords&) {
  S.Out << EscapeField(S.Navigation.Location()) << '\n';
  return TStatus::Ok;
}

TStatus Ls(TSessionState& S, const TWords&) {
  IRepository& R = S.Navigation.Shown();
  std::int32_t Count = R.GetCount();
  for (std::int32_t i = 0; i < Count; ++i) {
    const TFileItem* Item = R.GetItem(i);
    if (!Item) continue;
    TEntryView E = DecodeEntry(*Item);
    S.Out << (E.Directory ? 'd' : '-') << '\t' << E.Size << '\t' << E.Revision << '\t' << FormatUtc(E.LastWriteUnix)
          << '\t' << EscapeField(E.Name) << '\n';
  }
  return TStatus::Ok;
}

TStatus Count(TSessionState& S, const TWords&) {
  S.Out << S.Navigation.Shown().GetCount() << '\n';
  return TStatus::Ok;
}

TStatus Listed(TSessionState& S, const TWords&) {
  S.Out << (S.Navigation.Shown().IsListed() ? "true" : "false") << '\n';
  return TStatus::Ok;
}

TStatus Caps(TSessionState& S, const TWords&) {
  S.Out << unsigned(S.Navigation.Shown().GetCapabilities()) << '\n';
  return TStatus::Ok;
}

TStatus Cd(TSessionState& S, const TWords& W) {
  TFileItem& Item = S.Navigation.Entry(W[1]);
  if (!(Item.Flags & kFlagDirectory)) Fail("not a folder: " + W[1]);
  bool Local = S.Navigation.ShowsLocalFolder();
  THostPath P;
  S.Navigation.Shown().GetChildPath(&Item, &P.Path);
  if (Local && WideView(P.Path.Directory).empty()) Fail("not a folder: " + W[1]);
  S.Navigation.ShowPath(P.Path);
  return TStatus::Ok;
}

TStatus Up(TSessionState& S, const TWords&) {
  THostPath P;
  S.Navigation.Shown().GetParentPath(&P.Path);
  S.Navigation.ShowPath(P.Path);
  return TStatus::Ok;
}

TStatus Cat(TSessionState& S, const TWords& W) {
  TFileItem& Item = FileEntry(S, W[1]);
  AnsiRef Bytes = nullptr;
  S.Navigation.Shown().ReadContent(&Item, &Bytes);
  AnsiString Owned = AnsiString::Adopt(Bytes);
  S.Out.write(Owned.View().data(), std::streamsize(Owned.View().size()));
  return TStatus::Ok;
}

TStatus Copy(TSessionState& S, const TWords& W) {
  TFileItem& Item = FileEntry(S, W[1]);
  std::string Folder = os::AbsoluteFolder(W[2]);
  if (Folder.empty() || !os::IsFolder(Folder)) Fail("not a folder: " + W[2]);
  WideString Target(Utf8ToWide(Folder));
  S.Navigation.Shown().CopyFileTo(&Item, Target.Get());
  return TStatus::Ok;
}

TStatus Refresh(TSessionState& S, const TWords&) {
  S.Navigation.Shown().Refresh();
  S.Navigation.NeedListed();  // the pane stays on it, unlisted
  return TStatus::Ok;
}

TStatus Select(TSessionState& S, const TWords& W) {
  std::set<std::u16string> Names;
  for (std::size_t i = 1; i < W.size(); ++i) {
    S.Navigation.Entry(W[i]);
    Names.insert(Utf8ToWide(W[i]));
  }
  S.Pane->Select(std::move(Names));
  return TStatus::Ok;
}

TStatus Focus(TSessionState& S, const TWords& W) {
  S.Navigation.Entry(W[1]);
  S.Pane->Focus(Utf8ToWide(W[1]));
  return TStatus::Ok;
}

TStatus Actions(TSessionState& S, const TWords&) {
  for (const TActionView& A : S.Actions())
    S.Out << EscapeField(A.Identifier) << '\t' << (A.Enabled ? "true" : "false") << '\t' << EscapeField(A.Caption)
          << '\t' << EscapeField(A.Description) << '\n';
  return TStatus::Ok;
}

TStatus Run(TSessionState& S, const TWords& W) {
  TRef<IAction> A = S.ActionNamed(W[1]);
  if (!A) Fail("no command " + W[1]);
  S.Services->NotifyObservers();
  bool Result = A->Execute();
  if (S.Hooks.ActionResult)
    S.Hooks.ActionResult(Result);
  else
    S.Out << "result\t" << (Result ? "true" : "false") << '\n';
  return TStatus::Ok;
}

TStatus Name(TSessionState& S, const TWords&) {
  BSTR Raw = nullptr;
  Info(S)->GetName(&Raw);
  WideString Text = WideString::Adopt(Raw);
  S.Out << EscapeField(WideToUtf8(Text.View())) << '\n';
  return TStatus::Ok;
}

TStatus About(TSessionState& S, const TWords&) {
  Info(S)->About();
  return TStatus::Ok;
}

TStatus Heap(TSessionState& S, const TWords&) {
  S.Out << HostHeapLiveBlocks() << '\n';
  return TStatus::Ok;
}

// Held for the login prompts that follow, until the session ends.
TStatus Login(TSessionState& S, const TWords& W) {
  S.HeldLogin.User = W[1];
  S.HeldLogin.Password.Assign(W[2]);
  S.HoldsLogin = true;
  return TStatus::Ok;
}

TStatus Quit(TSessionState&, const TWords&) { return TStatus::Quit; }

}  // namespace

const std::vector<TCommandSpec>& CommandTable() {
  static const std::vector<TCommandSpec> Table = {
      {"open", 1, 1, "open FOLDER|URL", nullptr, Open},
      {"pwd", 0, 0, "pwd", nullptr, Pwd},
      {"ls", 0, 0, "ls", nullptr, Ls},
      {"count", 0, 0, "count", nullptr, Count},
      {"listed", 0, 0, "listed", nullptr, Listed},
      {"caps", 0, 0, "caps", nullptr, Caps},
      {"cd", 1, 1, "cd NAME", nullptr, Cd},
      {"up", 0, 0, "up", nullptr, Up},
      {"cat", 1, 1, "cat NAME", "a name with blanks goes in quotes: cat \"a b.txt\"", Cat},
      {"copy", 2, 2, "copy NAME FOLDER", "a name with blanks goes in quotes: copy \"a b.txt\" FOLDER", Copy},
      {"refresh", 0, 0, "refresh", nullptr, Refresh},
      {"select", 0, kAny, "select NAME ...", nullptr, Select},
      {"focus", 1, 1, "focus NAME", nullptr, Focus},
      {"actions", 0, 0, "actions", nullptr, Actions},
      {"run", 1, 1, "run IDENTIFIER", nullptr, Run},
      {"name", 0, 0, "name", nullptr, Name},
      {"about", 0, 0, "about", nullptr, About},
      {"heap", 0, 0, "heap", nullptr, Heap},
      {"login", 2, 2, "login USER PASSWORD", nullptr, Login},
      {"quit", 0, 0, "quit", nullptr, Quit},
  };
  return Table;
}

TStatus RunCommand(TSessionState& S, const TWords& W) {
  for (const TCommandSpec& C : CommandTable()) {
    if (W[0] != C.Name) continue;
    std::size_t Given = W.size() - 1;
    if (Given > C.Most && C.TooManyHint) Fail(std::string("usage: ") + C.Usage + " (" + C.TooManyHint + ")");
    if (Given < C.Least || Given > C.Most) Fail(std::string("usage: ") + C.Usage);
    return C.Handler(S, W);
  }
  Fail(UnknownCommand(W[0]));
}

}  // namespace qp::host
