#include "host/core/CommandTable.h"

#include <limits>
#include <set>
#include <string>
#include <utility>

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"
#include "host/core/HostHeap.h"
#include "host/core/HostOs.h"
#include "host/core/PathRecord.h"
#include "host/core/WordMatch.h"
#include "host/core/Words.h"

namespace qp::host {

namespace {

// As a row's upper limit this means no limit, since no word count can exceed it.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

bool LooksLikeUrl(const std::string& Text) { return Text.find("://") != std::string::npos; }

// A URL as typed, without the trailing "/" that would double the next
// step's separator; the root of a file:/// URL keeps its own.
std::string WithoutTrailingSlash(std::string Url) {
  std::size_t Path = Url.find("://") + 3;
  while (Url.size() > Path + 1 && Url.back() == '/') Url.pop_back();
  return Url;
}

// Words that other shells use for one of ours, offered when typed here.
constexpr std::pair<const char*, const char*> kOtherShellsWords[] = {
    {"cp", "copy"}, {"dir", "ls"}, {"ll", "ls"}, {"type", "cat"}, {"more", "cat"}, {"less", "cat"}, {"chdir", "cd"},
};

// "unknown command: sl (did you mean ls?)" when a command is near enough.
std::string UnknownCommand(const std::string& Name) {
  // The fixed words come first because "dir" is nothing like "ls" in spelling; the table's names
  // are searched for a near one only when none of them matches.
  std::string Nearest;
  for (const auto& [Theirs, Ours] : kOtherShellsWords)
    if (Name == Theirs) Nearest = Ours;
  if (Nearest.empty()) {
    std::vector<std::string> Names;
    for (const TCommandSpec& C : CommandTable()) Names.push_back(C.Name);
    Nearest = NearestWord(Names, Name);
  }
  std::string Message = "unknown command: " + Name;
  if (!Nearest.empty()) Message += " (did you mean " + Nearest + "?)";
  return Message;
}

TRef<IExtensionInfo> Info(TApplication& Application) {
  // The first extension that answers the interface is used, in the order of Extensions(). Fail
  // throws, so nothing needs to be returned after the loop.
  for (const TRef<IExtension>& E : Application.Extensions())
    if (TRef<IExtensionInfo> I = QueryAs<IExtensionInfo>(E.Get())) return I;
  Fail("no extension is registered");
}

// A file entry that a command reads; a folder is an error.
TFileItem& FileEntry(TPaneNavigation& Pane, const std::string& Name) {
  TFileItem& Item = Pane.Entry(Name);
  if (Item.Flags & kFlagDirectory) Fail("not a file: " + Name);
  return Item;
}

TStatus Open(const TWords& W, TPaneNavigation& Pane, TUrlOpener& Urls) {
  if (LooksLikeUrl(W[1]))
    Urls.Open(WithoutTrailingSlash(W[1]));
  else
    Pane.ShowFolder(W[1]);
  return TStatus::Ok;
}

TStatus Pwd(const TWords&, TPaneNavigation& Pane, std::ostream& Out) {
  Out << EscapeField(Pane.Location()) << '\n';
  return TStatus::Ok;
}

TStatus Ls(const TWords&, TPaneNavigation& Pane, std::ostream& Out) {
  IRepository& R = Pane.Shown();
  std::int32_t Count = R.GetCount();
  for (std::int32_t i = 0; i < Count; ++i) {
    const TFileItem* Item = R.GetItem(i);
    // An index without an item is passed over, so ls can print fewer lines than the number that
    // count gives.
    if (!Item) continue;
    TEntryView E = DecodeEntry(*Item);
    Out << (E.Directory ? 'd' : '-') << '\t' << E.Size << '\t' << E.Revision << '\t' << FormatUtc(E.LastWriteUnix)
          << '\t' << EscapeField(E.Name) << '\n';
  }
  return TStatus::Ok;
}

TStatus Count(const TWords&, TPaneNavigation& Pane, std::ostream& Out) {
  Out << Pane.Shown().GetCount() << '\n';
  return TStatus::Ok;
}

TStatus Listed(const TWords&, TPaneNavigation& Pane, std::ostream& Out) {
  Out << (Pane.Shown().IsListed() ? "true" : "false") << '\n';
  return TStatus::Ok;
}

TStatus Caps(const TWords&, TPaneNavigation& Pane, std::ostream& Out) {
  Out << unsigned(Pane.Shown().GetCapabilities()) << '\n';
  return TStatus::Ok;
}

// One step into the entry Name, a folder of the pane.
void StepInto(TPaneNavigation& Pane, const std::string& Name) {
  TFileItem& Item = Pane.Entry(Name);
  if (!(Item.Flags & kFlagDirectory)) Fail("not a folder: " + Name);
  bool Local = Pane.ShowsLocalFolder();
  THostPath P;
  Pane.Shown().GetChildPath(&Item, &P.Path);
  if (Local && WideView(P.Path.Directory).empty()) Fail("not a folder: " + Name);
  Pane.ShowPath(P.Path);
}

void StepUp(TPaneNavigation& Pane) {
  THostPath P;
  Pane.Shown().GetParentPath(&P.Path);
  Pane.ShowPath(P.Path);
}

// `cd NAME` steps into a listed entry; `cd ..` goes up; a path of names
// ("a/b", "../x") takes each step in turn, and all or none: when one fails
// (no such entry, a folder that does not list, a cancel) the pane shows
// again what it showed before, with its selection and focus.
TStatus Cd(const TWords& W, TPaneNavigation& Pane, TFileView& View) {
  if (View.Find(Utf8ToWide(W[1])) >= 0) {
    StepInto(Pane, W[1]);
    return TStatus::Ok;
  }
  const std::vector<std::string> Steps = PathSteps(W[1]);
  if (Steps.empty()) return TStatus::Ok;  // "." or "/" in names: here
  TRef<IRepository> Before(&Pane.Shown());
  const std::set<std::u16string> Selected = View.Selected();
  const std::u16string Focused = View.Focused();
  try {
    for (const std::string& Step : Steps) Step == ".." ? StepUp(Pane) : StepInto(Pane, Step);
  } catch (...) {
    View.Show(Before.Get());
    View.Select(Selected);
    View.Focus(Focused);
    throw;
  }
  return TStatus::Ok;
}

TStatus Up(const TWords&, TPaneNavigation& Pane) {
  StepUp(Pane);
  return TStatus::Ok;
}

TStatus Cat(const TWords& W, TPaneNavigation& Pane, const TFileContentHook& ContentHook, std::ostream& Out) {
  TFileItem& Item = FileEntry(Pane, W[1]);
  AnsiRef Bytes = nullptr;
  Pane.Shown().ReadContent(&Item, &Bytes);
  // Adopted before the hook or the stream gets the bytes, so the string is released even if one of
  // them throws.
  AnsiString Owned = AnsiString::Adopt(Bytes);
  // A hook takes the place of the output. Without one the bytes are written by length and
  // unescaped, so NUL bytes pass through and no line end is added.
  if (ContentHook)
    ContentHook(W[1], Owned.View());
  else
    Out.write(Owned.View().data(), std::streamsize(Owned.View().size()));
  return TStatus::Ok;
}

// A file or a folder entry: what a folder becomes is the repository's affair.
TStatus Copy(const TWords& W, TPaneNavigation& Pane) {
  TFileItem& Item = Pane.Entry(W[1]);
  std::string Folder = os::AbsoluteFolder(W[2]);
  if (Folder.empty() || !os::IsFolder(Folder)) Fail("not a folder: " + W[2]);
  WideString Target(Utf8ToWide(Folder));
  Pane.Shown().CopyFileTo(&Item, Target.Get());
  return TStatus::Ok;
}

TStatus Refresh(const TWords&, TPaneNavigation& Pane) {
  Pane.Shown().Refresh();
  Pane.NeedListed();  // the pane stays on it, unlisted
  return TStatus::Ok;
}

TStatus Select(const TWords& W, TPaneNavigation& Pane, TFileView& View) {
  std::set<std::u16string> Names;
  for (std::size_t i = 1; i < W.size(); ++i) {
    // Looked up only for the check, the entry itself is not used. View.Select comes after the
    // loop, so a lookup that fails leaves the earlier selection alone. Without names the loop does
    // nothing and an empty set is passed on.
    Pane.Entry(W[i]);
    Names.insert(Utf8ToWide(W[i]));
  }
  View.Select(std::move(Names));
  return TStatus::Ok;
}

TStatus Focus(const TWords& W, TPaneNavigation& Pane, TFileView& View) {
  Pane.Entry(W[1]);
  View.Focus(Utf8ToWide(W[1]));
  return TStatus::Ok;
}

TStatus Actions(const TWords&, TActionList& Registered, std::ostream& Out) {
  for (const TActionView& A : Registered.Views())
    Out << EscapeField(A.Identifier) << '\t' << (A.Enabled ? "true" : "false") << '\t' << EscapeField(A.Caption)
          << '\t' << EscapeField(A.Description) << '\n';
  return TStatus::Ok;
}

TStatus Run(const TWords& W, TActionList& Registered, const TActionResultHook& ResultHook, std::ostream& Out) {
  TRef<IAction> A = Registered.Named(W[1]);
  if (!A) {
    std::string Nearest = NearestWord(Registered.Identifiers(), W[1]);
    Fail("no command " + W[1] + (Nearest.empty() ? std::string() : " (did you mean " + Nearest + "?)"));
  }
  // The observers run before Execute so that the action works from the pane as it is now.
  // GetEnabled is not asked here.
  Registered.NotifyObservers();
  bool Result = A->Execute();
  // A false result is only reported, to the hook or as a line; the command still ends with Ok.
  if (ResultHook)
    ResultHook(Result);
  else
    Out << "result\t" << (Result ? "true" : "false") << '\n';
  return TStatus::Ok;
}

TStatus Name(const TWords&, TApplication& Application, std::ostream& Out) {
  BSTR Raw = nullptr;
  Info(Application)->GetName(&Raw);
  WideString Text = WideString::Adopt(Raw);
  Out << EscapeField(WideToUtf8(Text.View())) << '\n';
  return TStatus::Ok;
}

TStatus About(const TWords&, TApplication& Application) {
  Info(Application)->About();
  return TStatus::Ok;
}

TStatus Heap(const TWords&, std::ostream& Out) {
  Out << HostHeapLiveBlocks() << '\n';
  return TStatus::Ok;
}

// Held for the login prompts that follow, until the session ends.
TStatus Login(const TWords& W, THeldLogin& Held) {
  Held.Hold(W[1], W[2]);
  return TStatus::Ok;
}

// Held for the question boxes that follow, one each in order, until the
// session ends.
TStatus Answer(const TWords& W, THeldAnswers& Held) {
  // Two passes make the command all or nothing: "answer yes maybe" fails on the second word with
  // no answer held. Button 0 must not get into the queue either, since Take returns 0 to say that
  // none is left.
  for (std::size_t i = 1; i < W.size(); ++i)
    if (!ButtonOfWord(W[i])) Fail("unknown button '" + W[i] + "' (ok, cancel, yes, no, retry, ignore, abort)");
  for (std::size_t i = 1; i < W.size(); ++i) Held.Hold(ButtonOfWord(W[i]));
  return TStatus::Ok;
}

TStatus Quit(const TWords&) { return TStatus::Quit; }

// A handler as the table keeps it: the parts that Handler names, taken from
// all of them by their types.
template <typename... TPart>
TStatus Call(TStatus (*Handler)(const TWords&, TPart&...), const TCommandParts& Parts, const TWords& Words) {
  // Each part is picked by its exact type, so TCommandParts must hold that reference type exactly
  // once or this does not compile. For Cat, TPart becomes TPaneNavigation, const TFileContentHook
  // and std::ostream; the const belongs to the type. The tuple is const but its elements are
  // references, so handlers can still change the parts.
  return Handler(Words, std::get<TPart&>(Parts)...);
}

// With the handler as a template argument, each one gets a function of its own with the table's
// signature, and the parts are deduced from the handler's parameters. A new handler needs only the
// words first, then references to parts.
template <auto Handler>
TStatus Bound(const TCommandParts& Parts, const TWords& Words) {
  return Call(Handler, Parts, Words);
}

}  // namespace

const std::vector<TCommandSpec>& CommandTable() {
  // Built on the first call and kept, so references to it stay good. A row holds the name, the
  // least and most arguments, the usage, the hint for too many, and the handler. Names must be
  // unique, because RunCommand stops at the first match.
  static const std::vector<TCommandSpec> Table = {
      {"open", 1, 1, "open FOLDER|URL", nullptr, Bound<Open>},
      {"pwd", 0, 0, "pwd", nullptr, Bound<Pwd>},
      {"ls", 0, 0, "ls", nullptr, Bound<Ls>},
      {"count", 0, 0, "count", nullptr, Bound<Count>},
      {"listed", 0, 0, "listed", nullptr, Bound<Listed>},
      {"caps", 0, 0, "caps", nullptr, Bound<Caps>},
      {"cd", 1, 1, "cd NAME", nullptr, Bound<Cd>},
      {"up", 0, 0, "up", nullptr, Bound<Up>},
      {"cat", 1, 1, "cat NAME", "a name with blanks goes in quotes: cat \"a b.txt\"", Bound<Cat>},
      {"copy", 2, 2, "copy NAME FOLDER", "a name with blanks goes in quotes: copy \"a b.txt\" FOLDER", Bound<Copy>},
      {"refresh", 0, 0, "refresh", nullptr, Bound<Refresh>},
      {"select", 0, kAny, "select NAME ...", nullptr, Bound<Select>},
      {"focus", 1, 1, "focus NAME", nullptr, Bound<Focus>},
      {"actions", 0, 0, "actions", nullptr, Bound<Actions>},
      {"run", 1, 1, "run IDENTIFIER", nullptr, Bound<Run>},
      {"name", 0, 0, "name", nullptr, Bound<Name>},
      {"about", 0, 0, "about", nullptr, Bound<About>},
      {"heap", 0, 0, "heap", nullptr, Bound<Heap>},
      {"login", 2, 2, "login USER PASSWORD", nullptr, Bound<Login>},
      {"answer", 1, kAny, "answer BUTTON ...", nullptr, Bound<Answer>},
      {"quit", 0, 0, "quit", nullptr, Bound<Quit>},
  };
  return Table;
}

TStatus RunCommand(const TCommandParts& Parts, const TWords& W) {
  for (const TCommandSpec& C : CommandTable()) {
    // W must hold at least one word. The name is compared exactly, so "LS" is not ls and ends as
    // an unknown command.
    if (W[0] != C.Name) continue;
    std::size_t Given = W.size() - 1;
    // Too many arguments often means an unquoted blank, so this case comes first and adds the
    // row's hint: "cat a b.txt" gives 2 arguments where 1 is allowed. Too few, or a row without a
    // hint, gets the plain usage below.
    if (Given > C.Most && C.TooManyHint) Fail(std::string("usage: ") + C.Usage + " (" + C.TooManyHint + ")");
    if (Given < C.Least || Given > C.Most) Fail(std::string("usage: ") + C.Usage);
    return C.Handler(Parts, W);
  }
  Fail(UnknownCommand(W[0]));
}

}  // namespace qp::host
