#include "browser/SVNRepository.h"

#include <exception>
#include <string>

#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "browser/ListingCache.h"
#include "browser/InfoXml.h"
#include "browser/ListingXml.h"
#include "browser/PendingFile.h"
#include "browser/ReachedUrl.h"
#include "browser/RepositoryUrl.h"
#include "frame/AnsiString.h"
#include "frame/Boundary.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/Desktop.h"
#include "frame/WideString.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "runner/RedirectNotice.h"
#include "runner/ShellHelpers.h"
#include "runner/SvnError.h"
#include "runner/SvnLogin.h"

namespace qp {
namespace {

// The busy pointer for the length of a listing, restored on every way out.
class TWaitCursor {
 public:
  TWaitCursor() { ShowWaitCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
  ~TWaitCursor() { RestoreCursor(); }
};

// The entry's name as the host gave it: the first NameLength units.
std::u16string_view NameOf(const TFileItem& Item) {
  std::int32_t n = Item.NameLength;
  if (n < 0) n = 0;
  if (n > kNameUnits) n = kNameUnits;
  return std::u16string_view(Item.Name, std::size_t(n));
}

// Keeps the start of what svn writes on standard error: enough to tell
// whether the server wants a login, without holding a flood.
class TErrorSink final : public TOutputSink {
 public:
  void Write(const char* Bytes, std::size_t Length) override {
    const std::size_t room = kKept - FText.Length();
    FText.Append(Bytes, Length < room ? Length : room);
  }
  AnsiString Finish() { return FText.Finish(); }

 private:
  static constexpr std::size_t kKept = 64 * 1024;
  AnsiBuilder FText;
};

class EWriteFailed : public std::exception {
 public:
  const char* what() const noexcept override { return "write failed"; }
};

// Streams a child's output into a pending file; a failed write stops the run.
class TFileSink final : public TOutputSink {
 public:
  explicit TFileSink(TPendingFile& File) : FFile(File) {}
  void Write(const char* Bytes, std::size_t Length) override {
    if (!FFile.Write(Bytes, Length)) throw EWriteFailed();
  }

 private:
  TPendingFile& FFile;
};

// Hands a copy's bytes on without the redirect notices that svn writes before
// them: the bytes up to the first line end are held until it is known
// whether they are a notice.
class TNoticeFilter final : public TOutputSink {
 public:
  TNoticeFilter(TOutputSink& Next, std::u16string Asked) : FNext(Next), FAsked(std::move(Asked)) {}
  void Write(const char* Bytes, std::size_t Length) override {
    if (FPassing) return FNext.Write(Bytes, Length);
    FHead.append(Bytes, Length);
    for (;;) {
      const std::size_t end = FHead.find('\n');
      if (end == std::string::npos) {
        if (FHead.size() > kLongestNotice) Pass();
        return;
      }
      const std::string url = NoticedUrl(std::string_view(FHead).substr(0, end));
      if (url.empty() || Utf8ToWide(url) == FAsked) return Pass();
      FHead.erase(0, end + 1);
    }
  }
  // The run ended: what is still held is content.
  void Finish() {
    if (!FPassing) Pass();
  }

 private:
  static constexpr std::size_t kLongestNotice = 16 * 1024;
  void Pass() {
    FPassing = true;
    std::string held;
    held.swap(FHead);
    if (!held.empty()) FNext.Write(held.data(), held.size());
  }
  TOutputSink& FNext;
  std::u16string FAsked;
  std::string FHead;
  bool FPassing = false;
};

// How one run ended.
struct TRunEnd {
  bool Clean = false;
  bool Started = false;
  std::uint32_t ExitCode = 0;
  AnsiString Errors;
};

// One run with empty input in the temporary folder.
TRunEnd RunOnce(std::u16string_view Command, std::u16string_view Url, AnsiString& Output, TLoginAsk ask) {
  TRunEnd end;
  end.Started = RunProcessWithLogin(Url, SvnCommandLine(Command, Url), TempFolder(), Output, end.Errors, end.ExitCode, ask);
  end.Clean = CleanSuccess(end.Started, end.ExitCode, end.Errors.Length());
  return end;
}

// One run of the operation under way; true on clean success. A failure is
// noted for the operation's box.
bool RunClean(std::u16string_view Command, std::u16string_view Url, AnsiString& Output,
              TLoginAsk ask = TLoginAsk::Always) {
  const TRunEnd end = RunOnce(Command, Url, Output, ask);
  if (!end.Clean) NoteFailedRun(end.Started, end.ExitCode, end.Errors.View());
  return end.Clean;
}

// Notes how a listing of Url ended, for later probes.
void NoteListing(std::u16string_view Url, bool Listed) {
  const auto now = TListableUrls::TClock::now();
  if (Listed) {
    KnownListableUrls().Remember(Url, now);
    KnownUnlistableUrls().Forget(Url);
  } else {
    KnownListableUrls().Forget(Url);
    KeptListings().Forget(Url);
  }
}

// Whether Url names a file, by the client's own word; a run that does not
// answer counts as a file, so that nothing is listed on a guess (the failed
// run's own note stands then).
bool NamesFile(std::u16string_view Url) {
  AnsiString output;
  TXmlInfo info;
  if (!RunClean(WideView(EntryKindCommand), Url, output) || !ParseInfoXml(output.View(), info)) return true;
  return info.Kind != "dir";
}

}  // namespace

TSVNRepository::TSVNRepository(const TPath& Path) : FPath(Path) {
  FPath.Get().Provider = ProviderTag;
  TFailureScope failures;  // one box for the listing, none for the probe
  TLoginScope login;       // probe and listing: one cancelled prompt asks no more
  // A repository that moved is shown, and reached, at its new place.
  const std::u16string reached = ReachedUrl(FPath.VirtualPath());
  if (reached != FPath.VirtualPath()) FPath.SetVirtualPath(reached);
  TForegroundWork work;
  // A listing taken a moment ago (ahead of this step, or when the user was
  // here last) is shown as it is.
  TFileArray kept;
  const bool ahead = TakeKeptListing(FPath.VirtualPath(), kept);
  ProbeParent();
  if (ahead) {
    FItems = std::move(kept);
    FListed = true;
    ListingShown(FPath.VirtualPath(), FItems, false);
    return;
  }
  TWaitCursor busy;
  LoadListing();
}

void TSVNRepository::ProbeParent() {
  // A parent that a recent run listed lists still, and one that the server
  // firmly refused a moment ago is refused still: no probe for them.
  const std::u16string parent = ParentUrl(FPath.VirtualPath());
  const auto now = TListableUrls::TClock::now();
  FParentListable = KnownListableUrls().Knows(parent, now);
  FParentSettled = FParentListable || KnownUnlistableUrls().Knows(parent, now);
  if (FParentSettled) return;
  AnsiString ignored;
  const TRunEnd probe = RunOnce(WideView(ParentListCommand), parent, ignored, TLoginAsk::UnlessHeldRefused);
  // A parent that does not list is no failure: there is none to go up to.
  NoteSideRun(probe.Started, probe.ExitCode);
  FParentListable = probe.Clean;
  // Only the server's firm answer stands; a probe that could not ask it (no
  // connection, no login, no svn, a cancel) is made again at a refresh.
  FParentSettled = probe.Clean || (probe.Started && probe.ExitCode != kCancelledExitCode &&
                                   NamesNoDirectory(probe.Errors.View()));
  NoteListing(parent, FParentListable);
  if (!FParentListable && FParentSettled) KnownUnlistableUrls().Remember(parent, now);
}

void TSVNRepository::LoadListing() {
  AnsiString output;
  FListed = RunClean(WideView(ListCommand), FPath.VirtualPath(), output);
  // A server that moved the repository since: svn's notice is no part of
  // the listing.
  std::u16string moved;
  const std::string_view listing = TakeRedirectNotices(output.View(), FPath.VirtualPath(), moved);
  // Built into an array of its own, so that a failure midway, or a holder of
  // the previous array, sees the previous entries unchanged. A listing that
  // does not read whole (a cut connection, a cancel) fails as a failed run.
  std::vector<TXmlListing> lists;
  if (FListed && !(ParseListingXml(listing, lists) && lists.size() == 1)) {
    FListed = false;
    NoteFailure(TFailureCause::Unknown);
  }
  // A URL that names a file is no folder; only a listing that could be a
  // file's costs the run that tells.
  if (FListed && MayNameAFile(lists.front()) && NamesFile(FPath.VirtualPath())) {
    FListed = false;
    NoteFailure(TFailureCause::NotAFolder);
  }
  NoteListing(FPath.VirtualPath(), FListed);
  if (!FListed) return;
  // The repository was reached where it stands, not where a server sent svn.
  if (moved.empty()) NoteReachedUrl(FPath.VirtualPath());
  FItems = std::move(lists.front().Items);
  ListingShown(FPath.VirtualPath(), FItems, true);
}

void TSVNRepository::AddObserver(IObserver* Observer) {
  Guarded([&] {
    if (Observer) FObservers.emplace_back(Observer);
  });
}

void TSVNRepository::RemoveObserver(IObserver* Observer) {
  Guarded([&] {
    for (std::size_t i = FObservers.size(); i-- > 0;) {
      if (FObservers[i].Get() == Observer) {
        // Out of the array first, released after: the release may re-enter.
        TRef<IObserver> removed = std::move(FObservers[i]);
        FObservers.erase(FObservers.begin() + std::ptrdiff_t(i));
        return;
      }
    }
  });
}

bool TSVNRepository::HasObservers() {
  return Guarded(false, [&] { return !FObservers.empty(); });
}

void TSVNRepository::NotifyObservers() {
  std::size_t i = 0;
  while (i < FObservers.size()) {
    // Our own reference for the call: the observer may detach itself.
    TRef<IObserver> current = FObservers[i];
    current->Update();
    if (i < FObservers.size() && FObservers[i].Get() == current.Get()) ++i;
  }
}

void TSVNRepository::GetPath(TPath* Result) {
  Guarded([&] {
    if (Result) FPath.AssignTo(Result);
  });
}

TFileItem* TSVNRepository::GetItem(std::int32_t Index) {
  return Guarded<TFileItem*>(nullptr, [&]() -> TFileItem* {
    if (Index < 0 || Index >= FItems.Length()) return nullptr;
    return &FItems[Index];
  });
}

std::int32_t TSVNRepository::GetCount() {
  return Guarded<std::int32_t>(0, [&] { return FItems.Length(); });
}

bool TSVNRepository::IsListed() {
  return Guarded(false, [&] { return FListed; });
}

void TSVNRepository::GetPathText(BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, FPath.VirtualPath());
  });
}

std::uint8_t TSVNRepository::GetCapabilities() {
  return Guarded<std::uint8_t>(kCapBasic, [&] {
    return std::uint8_t(FParentListable ? kCapBasic | kCapHasParent : kCapBasic);
  });
}

void TSVNRepository::Refresh() {
  Guarded([&] {
    TFailureScope failures;
    TLoginScope login;
    TForegroundWork work;
    // A repository whose listing or probe failed tries again: the server may
    // be back, or the login given now.
    if (!FParentSettled) ProbeParent();
    // Keeps the entries that the host holds addresses into until the
    // observers have seen the new ones.
    const TFileArray kept = FItems;
    {
      TWaitCursor busy;
      try {
        LoadListing();
      } catch (...) {
        FListed = false;
      }
    }
    NotifyObservers();
  });
}

void TSVNRepository::NoOp1(std::intptr_t, std::intptr_t) {}
void TSVNRepository::NoOp2(std::intptr_t, std::intptr_t) {}
void TSVNRepository::NoOp3(std::intptr_t, std::intptr_t) {}

void TSVNRepository::GetParentPath(TPath* Result) {
  Guarded([&] {
    if (!Result) return;
    if (FParentListable) {
      TOwnedPath parent(FPath.Get());
      parent.SetVirtualPath(ParentUrl(FPath.VirtualPath()));
      parent.AssignTo(Result);
      return;
    }
    CopyPath(*Result, EmptyPath);
    // The shell allocates the list; it passes to the host with the path.
    Result->ItemIdList = desktop::DesktopItemIdList();
  });
}

std::int32_t TSVNRepository::ReturnsZero(std::intptr_t, std::intptr_t) { return 0; }

void TSVNRepository::GetChildPath(const TFileItem* Item, TPath* Result) {
  Guarded([&] {
    if (!Item || !Result) return;
    TOwnedPath child(FPath.Get());
    child.SetVirtualPath(ChildUrl(FPath.VirtualPath(), NameOf(*Item)));
    child.AssignTo(Result);
  });
}

void TSVNRepository::GetTypeText(std::intptr_t, BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, u"in SVN");
  });
}

void TSVNRepository::ReadContent(const TFileItem* Item, AnsiRef* Result) {
  Guarded([&] {
    if (!Item || !Result) return;
    AnsiString output, errors;
    std::uint32_t exitCode = 0;
    const std::u16string url = ChildUrl(FPath.VirtualPath(), NameOf(*Item));
    const std::u16string line = SvnCommandLine(WideView(ReadCommand), url);
    TForegroundWork work;
    // Only a run that exited with 0 delivered the file: a cut connection, a
    // cancel or a failed start answers empty text, never the bytes that arrived.
    TFailureScope failures;
    const bool started = RunProcessWithLogin(FPath.VirtualPath(), line, TempFolder(), output, errors, exitCode);
    if (!PlainSuccess(started, exitCode)) {
      output = AnsiString();
      NoteFailedRun(started, exitCode, errors.View());
    }
    std::u16string moved;
    const std::string_view content = TakeRedirectNotices(output.View(), url, moved);
    if (!moved.empty()) output = AnsiString(content);  // the file's bytes without svn's notice
    output.AssignTo(Result);
  });
}

void TSVNRepository::CopyFileTo(const TFileItem* Item, BSTR Folder) {
  Guarded([&] {
    if (!Item) return;
    const std::u16string_view name = NameOf(*Item);
    TFailureScope failures;
    TPendingFile file;
    if (!file.Open(WideView(Folder), name)) return NoteFailure(TFailureCause::CannotWrite);
    const std::u16string url = ChildUrl(FPath.VirtualPath(), name);
    const std::u16string line = SvnCommandLine(WideView(CopyCommand), url);
    AnsiString errors;
    std::uint32_t exitCode = 0;
    bool fresh = true;  // the file opened above serves the first try
    const auto copyOnce = [&](std::u16string_view login, std::string_view input, AnsiString& tryErrors,
                              std::uint32_t& tryExitCode) {
      // A try after a refused one starts on a fresh pending file; Open
      // removes the previous one first.
      if (!fresh && !file.Open(WideView(Folder), name)) {
        NoteFailure(TFailureCause::CannotWrite);
        return false;
      }
      fresh = false;
      TFileSink fileSink(file);
      TNoticeFilter output(fileSink, url);
      TErrorSink errorSink;
      const bool started = RunProcess(line + std::u16string(login), TempFolder(), input, output, errorSink, tryExitCode);
      if (started) {
        output.Finish();
        tryErrors = errorSink.Finish();
      }
      return started;
    };
    bool started = false;
    TForegroundWork work;
    try {
      started = RunWithLogin(FPath.VirtualPath(), copyOnce, errors, exitCode);
    } catch (const EWriteFailed&) {
      return NoteFailure(TFailureCause::CannotWrite);  // the pending file is removed as it goes
    }
    // Only a clean run puts the copy in place; anything else leaves the
    // folder, and a file of that name, as they were.
    if (!CleanSuccess(started, exitCode, errors.Length())) return NoteFailedRun(started, exitCode, errors.View());
    if (!file.Commit()) NoteFailure(TFailureCause::CannotWrite);
  });
}

}  // namespace qp
