#include "browser/FolderExport.h"

#include <cstdint>
#include <string>

#include "browser/ListingXml.h"
#include "browser/PendingFile.h"
#include "conversation/RedirectNotice.h"
#include "conversation/SvnError.h"
#include "conversation/SvnLogin.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/Desktop.h"
#include "frame/FailureTexts.h"
#include "frame/Platform.h"
#include "frame/WideString.h"
#include "browser/RepositoryUrl.h"
#include "runner/CommandLine.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"

namespace qp {

struct TTreeFigures {
  std::int64_t Files = 0;    // every entry that is no folder (a link too)
  std::int64_t Folders = 0;  // below the root
};

// Per OS; paths as the module writes them (Folder + separator + name).
bool EntryExists(const std::u16string& Path);
// The system names an entry Name exactly (POSIX: its form in the locale's
// codeset reads back as itself).
bool SystemNamesExactly(std::u16string_view Name);
// Renames the folder From to To, never over an entry already named To.
bool MoveFolderNoReplace(const std::u16string& From, const std::u16string& To);
// Removes Path and everything below it, read-only files too; a link is
// removed, never followed.
void RemoveTree(const std::u16string& Path);
// What lies below the folder Path; false when part of it cannot be read.
bool CountTree(const std::u16string& Path, TTreeFigures& Figures);
std::uint32_t CurrentProcessNumber();

}  // namespace qp

#if QP_WINDOWS
#include "browser/Windows/FolderExport.inc"
#else
#include "browser/Unix/FolderExport.inc"
#endif

namespace qp {

namespace {

// The listing's figures, and the first path inside with a part that the
// system cannot give an entry.
class TExportListing final : public TListingEntrySink {
 public:
  TTreeFigures Figures;
  std::u16string Unwritable;
  bool NameTooLong = false;

  void BeginList(std::string_view) override {}
  void EndList() override {}
  void Entry(const TListingEntry& Entry) override {
    if (Entry.NameTooLong) NameTooLong = true;
    ++(Entry.Directory ? Figures.Folders : Figures.Files);
    if (!Unwritable.empty()) return;
    const std::u16string Path = Utf8ToWide(Entry.Name);
    for (std::size_t Start = 0;;) {
      const std::size_t Slash = Path.find(u'/', Start);
      const std::u16string_view Part = std::u16string_view(Path).substr(Start, Slash - Start);
      if (!IsWritableEntryName(Part) || !SystemNamesExactly(Part)) {
        Unwritable = Path;
        return;
      }
      if (Slash == std::u16string::npos) return;
      Start = Slash + 1;
    }
  }
};

// The temporary folder of one export, removed with everything in it unless
// kept (Keep: it has been renamed into place).
class TTemporaryTree {
 public:
  explicit TTemporaryTree(std::u16string Path) : FPath(std::move(Path)) {}
  TTemporaryTree(const TTemporaryTree&) = delete;
  TTemporaryTree& operator=(const TTemporaryTree&) = delete;
  ~TTemporaryTree() {
    if (!FPath.empty()) RemoveTree(FPath);
  }
  void Clear() const { RemoveTree(FPath); }
  void Keep() { FPath.clear(); }

 private:
  std::u16string FPath;
};

// A name beside the target that nothing holds: "~qp<process id>-<number>.export".
std::u16string FreeTemporaryName(const std::u16string& Base) {
  const std::u16string Stem = u"~qp" + Utf8ToWide(std::to_string(CurrentProcessNumber())) + u"-";
  for (int Number = 1; Number < 10000; ++Number) {
    std::u16string Name = Stem + Utf8ToWide(std::to_string(Number)) + u".export";
    if (!EntryExists(Base + Name)) return Name;
  }
  return {};
}

void ShowWarning(const std::u16string& Text) {
  desktop::ShowMessageBox(desktop::ActiveWindow(), Text, kFailureCaption, desktop::kOk | desktop::kIconWarning);
}

void ShowUnwritableName(std::u16string_view Folder, std::u16string_view Path) {
  std::u16string Text = u"フォルダー「";
  Text += Folder;
  Text += u"」の中の「";
  Text += Path;
  Text += u"」は、このシステムではファイルやフォルダーの名前にできないため、フォルダーをコピーできませんでした。"
          u"何もコピーしていません。";
  ShowWarning(Text);
}

void ShowTargetExists(std::u16string_view Name) {
  std::u16string Text = u"コピー先にはすでに「";
  Text += Name;
  Text += u"」があります。置き換えずに、そのままにしました。別のフォルダーにコピーするか、"
          u"先にどちらかの名前を変えてください。";
  ShowWarning(Text);
}

}  // namespace

void ExportFolder(std::u16string_view Url, std::u16string_view Folder, std::u16string_view Name) {
  if (!IsWritableEntryName(Name) || !SystemNamesExactly(Name)) return ShowUnwritableName(Name, Name);

  // What the export must hold, and whether every name in it can be written.
  AnsiString Listing, Errors;
  std::uint32_t ExitCode = 0;
  bool Started =
      RunProcessWithLogin(Url, SvnCommandLine(WideView(ExportListCommand), Url), TempFolder(), Listing, Errors, ExitCode);
  if (!PlainSuccess(Started, ExitCode)) return NoteFailedRun(Started, ExitCode, Errors.View());
  std::u16string Moved;
  TExportListing Expected;
  if (!ReadListingEntries(TakeRedirectNotices(Listing.View(), Url, Moved), Expected))
    return NoteFailure(TFailureCause::Unknown, SvnErrorLines(Errors.View()));
  if (!Expected.Unwritable.empty()) return ShowUnwritableName(Name, Expected.Unwritable);
  if (Expected.NameTooLong) return NoteFailure(TFailureCause::CannotWrite);

  const std::u16string Base = WithTrailingBackslash(Folder);
  // svn runs in Folder: without it, no run could start.
  if (Folder.empty() || !EntryExists(std::u16string(Folder))) return NoteFailure(TFailureCause::CannotWrite);
  const std::u16string Target = Base + std::u16string(Name);
  if (EntryExists(Target)) return ShowTargetExists(Name);
  const std::u16string TempName = FreeTemporaryName(Base);
  if (TempName.empty()) return NoteFailure(TFailureCause::CannotWrite);
  TTemporaryTree Temp(Base + TempName);

  // svn creates the temporary folder itself; it runs in Folder and is given
  // the folder's plain name.
  const std::u16string Line = SvnCommandLine(WideView(ExportCommand), Url) + u" " + QuoteArgument(TempName);
  const auto ExportOnce = [&](std::u16string_view Login, std::string_view Input, AnsiString& TryErrors,
                              std::uint32_t& TryExitCode) {
    Temp.Clear();  // what a refused try began
    AnsiString Output;
    return RunProcess(Line + std::u16string(Login), Folder, Input, Output, TryErrors, TryExitCode);
  };
  Started = RunWithLogin(Url, ExportOnce, Errors, ExitCode);
  if (!CleanSuccess(Started, ExitCode, Errors.Length())) return NoteFailedRun(Started, ExitCode, Errors.View());

  // Only an export that holds all of the listing goes in place (svn may add
  // what externals bring).
  TTreeFigures Got;
  if (!CountTree(Base + TempName, Got) || Got.Files < Expected.Figures.Files ||
      Got.Folders < Expected.Figures.Folders)
    return NoteFailure(TFailureCause::CannotWrite);
  if (!MoveFolderNoReplace(Base + TempName, Target))
    return EntryExists(Target) ? ShowTargetExists(Name) : NoteFailure(TFailureCause::CannotWrite);
  Temp.Keep();
}

}  // namespace qp
