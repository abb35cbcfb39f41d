#include "browser/SVNRepository.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "browser/FolderExport.h"
#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "browser/ListingCache.h"
#include "browser/InfoXml.h"
#include "browser/ListingXml.h"
#include "browser/PendingFile.h"
#include "conversation/ReachedUrl.h"
#include "browser/RepositoryUrl.h"
#include "frame/AnsiString.h"
#include "frame/Boundary.h"
#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/Desktop.h"
#include "frame/SvnServer.h"
#include "frame/WideString.h"
#include "runner/BackgroundRun.h"
#include "runner/FailureScope.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"
#include "runner/TunnelEnvironment.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnError.h"
#include "conversation/SvnLogin.h"
#include "conversation/SvnPlace.h"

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
    const std::size_t Room = kKept - FText.Length();
    FText.Append(Bytes, Length < Room ? Length : Room);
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

// A listing too large for the host: thrown by the sink below to end the run
// as soon as the listing passes the bound, caught around the run.
class ETooLarge : public std::exception {
 public:
  const char* what() const noexcept override { return "listing too large"; }
};

// Reads a listing as the run writes it, never holding the document: only
// the records it becomes. A listing past what the host can hold ends the run
// there.
class TListingSink final : public TOutputSink {
 public:
  TListingSink() { Restart(); }
  // Before each try of the run: what an earlier try wrote is dropped.
  void Restart() { FListing = std::make_unique<TListingStream>(kMostEntriesShown); }
  void Write(const char* Bytes, std::size_t Length) override {
    FListing->Feed(std::string_view(Bytes, Length));
    if (FListing->TooLarge()) throw ETooLarge();
  }
  TListingStream& Listing() { return *FListing; }

 private:
  std::unique_ptr<TListingStream> FListing;
};

// How one run ended.
struct TRunEnd {
  bool Clean = false;
  bool Started = false;
  std::uint32_t ExitCode = 0;
  AnsiString Errors;
};

// One run with empty input in the temporary folder.
TRunEnd RunOnce(std::u16string_view Command, std::u16string_view Url, AnsiString& Output, TLoginAsk Ask) {
  TRunEnd End;
  End.Started = RunProcessWithLogin(Url, SvnCommandLine(Command, Url), TempFolder(), Output, End.Errors, End.ExitCode, Ask);
  End.Clean = CleanSuccess(End.Started, End.ExitCode, End.Errors.Length());
  return End;
}

// One run of the operation under way; true on clean success. A failure is
// noted for the operation's box.
bool RunClean(std::u16string_view Command, std::u16string_view Url, AnsiString& Output,
              TLoginAsk Ask = TLoginAsk::Always) {
  const TRunEnd End = RunOnce(Command, Url, Output, Ask);
  if (!End.Clean) NoteFailedRun(End.Started, End.ExitCode, End.Errors.View());
  return End.Clean;
}

// The listing of Url, read as it arrives into Sink. Clean as a clean run;
// TooLarge when the listing passed what the host holds (the run was ended
// there).
struct TListingRun : TRunEnd {
  bool TooLarge = false;
};
TListingRun RunListing(std::u16string_view Url, TListingSink& Sink, TLoginAsk Ask) {
  TListingRun End;
  const std::u16string Line = SvnCommandLine(WideView(ListCommand), Url);
  TErrorSink Errors;
  End.Started = RunWithLogin(
      Url,
      [&](std::u16string_view LoginArguments, std::string_view Input, AnsiString& ErrorOutput, std::uint32_t& Code) {
        Sink.Restart();
        TErrorSink TryErrors;
        bool Started = false;
        try {
          Started = RunProcess(Line + std::u16string(LoginArguments), TempFolder(), Input, Sink, TryErrors, Code);
        } catch (const ETooLarge&) {
          // Ended, reaped and every handle closed before the error came.
          End.TooLarge = true;
          Started = true;
          Code = kCancelledExitCode;
        }
        ErrorOutput = TryErrors.Finish();
        return Started;
      },
      End.Errors, End.ExitCode, Ask);
  End.Clean = !End.TooLarge && CleanSuccess(End.Started, End.ExitCode, End.Errors.Length());
  if (!End.Clean && !End.TooLarge) NoteFailedRun(End.Started, End.ExitCode, End.Errors.View());
  return End;
}

// Notes how a listing of Url ended, for later probes.
void NoteListing(std::u16string_view Url, bool Listed) {
  const auto Now = TListableUrls::TClock::now();
  if (Listed) {
    KnownListableUrls().Remember(Url, Now);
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
  AnsiString Output;
  TXmlInfo Info;
  if (!RunClean(WideView(EntryKindCommand), Url, Output) || !ParseInfoXml(Output.View(), Info)) return true;
  return Info.Kind != "dir";
}

// Whether where Url leads is asked before its listing: only where something
// of the user's would go with the listing, a login for the place or a
// certificate's failures trusted for its server this session (a run told to
// trust certain failures trusts them on any server it is sent to). A
// certificate pinned for the session is svn's to compare, and passes for its
// own server alone. Otherwise the listing goes as it is: svn follows a
// redirect itself, and the listing is right.
bool AsksWhereFirst(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  if (!Place || !Place->IsWeb()) return false;
  return HoldsLoginFor(Url) || (!TrustIsPinned(Place->Server()) && !TrustArguments(*Place).empty());
}

// A listing that failed for want of what only a question to the user gives:
// a login, or over http and https the certificate question (which asking
// where the URL leads puts). Told apart by svn's words as a run with a login
// tells them (a refusal that a prompt follows), not by the box's cause: an
// authorization error alone is a login to ask for there.
bool WantsQuestions(std::u16string_view Url, const TRunEnd& End) {
  if (End.Clean || !End.Started || End.ExitCode == kCancelledExitCode) return false;
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  return NeedsLogin(End.Errors.View()) ||
         (Place && Place->IsWeb() && CauseOfSvnError(End.Errors.View()) == TFailureCause::Certificate);
}

// A parent probe that ran and was not cancelled, whose svn said the parent
// is no folder: the server's firm answer, which stands until a refresh.
bool FirmlyNoFolder(bool Ran, std::uint32_t ExitCode, std::string_view Errors) {
  return Ran && ExitCode != kCancelledExitCode && NamesNoDirectory(Errors);
}

// What a parent probe beside the listing may write on standard error and
// still be read. Its output is not read: svn writes a folder's entries only
// once it has read them all, so a probe that has written this much has
// listed the parent and is ended there.
constexpr std::size_t kMostProbeErrors = 64 * 1024;
constexpr std::uint64_t kMostProbeOutput = 64 * 1024;
// How often the wait for that probe looks at the user's cancel.
constexpr int kProbeWaitSliceMs = 20;

}  // namespace

TSVNRepository::TSVNRepository(const TPath& Path) : FPath(Path) {
  FPath.Get().Provider = ProviderTag;
  TFailureScope Failures;  // one box for the listing, none for the probe
  TLoginScope Login;       // probe and listing: one cancelled prompt asks no more
  // A repository that moved is shown, and reached, at its new place, where
  // a login or a trusted certificate would go with the listing.
  if (AsksWhereFirst(FPath.VirtualPath())) MoveToReachedUrl();
  TForegroundWork Work;
  // A listing taken a moment ago (ahead of this step, or when the user was
  // here last) is shown as it is.
  TFileArray Kept;
  const TKeptListing Ahead = TakeKeptListing(FPath.VirtualPath(), Kept);
  // The user cancelled while the step waited: it ends unlisted, as a
  // cancelled listing does.
  if (Ahead == TKeptListing::Cancelled) {
    NoteCancelled();
    return;
  }
  if (Ahead == TKeptListing::Taken) {
    ProbeParent();
    FItems = std::move(Kept);
    FListed = true;
    ListingShown(FPath.VirtualPath(), FItems, false);
    return;
  }
  ListBesideProbe();
}

// The first listing goes at once, asking nothing, with the parent probe
// beside it as a run that asks nothing either. One that wants what only a
// question gives (a login, a certificate to ask about) goes again as
// always: where the URL leads asked first, then the probe where it would ask
// (its login, typed for the parent, serves the folder too: one prompt),
// then the listing.
void TSVNRepository::ListBesideProbe() {
  std::unique_ptr<TBackgroundRun> Probe = StartParentProbe();
  bool AsAlways = false;
  bool Cancelled = false;
  {
    TFailureScope First(TFailureScope::TMode::Silent);
    TWaitCursor Busy;  // over the listing alone, as always
    AsAlways = LoadListing(TLoginAsk::Never);
    Cancelled = First.Cancelled();
    if (!AsAlways) First.PassOn();
  }
  if (AsAlways) {
    const std::u16string Listed(FPath.VirtualPath());
    MoveToReachedUrl();
    // A probe of another parent tells nothing. The probe's answer comes
    // before the listing: one that would ask for a login is made again as
    // always, and the login typed for the parent serves the folder too.
    if (FPath.VirtualPath() != Listed) Probe.reset();
    if (!TakeParentProbe(std::move(Probe))) return;
    TWaitCursor Busy;
    LoadListing();
    return;
  }
  // A cancelled listing ends the open: the probe with it.
  if (Cancelled) return;
  TakeParentProbe(std::move(Probe));
}

void TSVNRepository::MoveToReachedUrl() {
  const std::u16string Reached = ReachedUrl(FPath.VirtualPath());
  if (Reached != FPath.VirtualPath()) FPath.SetVirtualPath(Reached);
}

bool TSVNRepository::ParentKnown() {
  // A parent that a recent run listed lists still, and one that the server
  // firmly refused a moment ago is refused still: no probe for them.
  const std::u16string Parent = ParentUrl(FPath.VirtualPath());
  const auto Now = TListableUrls::TClock::now();
  FParentListable = KnownListableUrls().Knows(Parent, Now);
  FParentSettled = FParentListable || KnownUnlistableUrls().Knows(Parent, Now);
  return FParentSettled;
}

void TSVNRepository::SettleParent(bool Clean, bool Firm) {
  const std::u16string Parent = ParentUrl(FPath.VirtualPath());
  FParentListable = Clean;
  // Only the server's firm answer stands; a probe that could not ask it (no
  // connection, no login, no svn, a cancel) is made again at a refresh.
  FParentSettled = Clean || Firm;
  NoteListing(Parent, FParentListable);
  if (!FParentListable && FParentSettled) KnownUnlistableUrls().Remember(Parent, TListableUrls::TClock::now());
}

void TSVNRepository::ProbeParent() {
  if (ParentKnown()) return;
  AnsiString Ignored;
  const TRunEnd Probe =
      RunOnce(WideView(ParentListCommand), ParentUrl(FPath.VirtualPath()), Ignored, TLoginAsk::UnlessHeldRefused);
  // A parent that does not list is no failure: there is none to go up to.
  NoteSideRun(Probe.Started, Probe.ExitCode);
  SettleParent(Probe.Clean, FirmlyNoFolder(Probe.Started, Probe.ExitCode, Probe.Errors.View()));
}

std::unique_ptr<TBackgroundRun> TSVNRepository::StartParentProbe() {
  // Over a tunnel that a run in the background cannot log in through, the
  // probe goes as always, after the listing.
  const std::u16string Parent = ParentUrl(FPath.VirtualPath());
  if (ParentKnown() || !BackgroundRunReaches(CurrentTunnelFacts(), Parent)) return nullptr;
  // The probe's own command line; svn asks nothing on a standard input that
  // is no terminal. A login goes with it only where it may without asking
  // where the parent leads.
  const std::u16string Line = SvnCommandLine(WideView(ParentListCommand), Parent);
  std::unique_ptr<TBackgroundRun> Run;
  UseHeldLogin({Parent}, [&](std::u16string_view LoginArguments, std::string_view Input) {
    Run = TBackgroundRun::Start(Line + std::u16string(LoginArguments), TempFolder(), Input);
  });
  return Run;
}

bool TSVNRepository::TakeParentProbe(std::unique_ptr<TBackgroundRun> Probe) {
  // None went beside the listing (the answer is known, no svn, or a login
  // that may not go without asking): the probe runs now, when it must.
  if (!Probe) {
    ProbeParent();
    return true;
  }
  // Usually done by now: it ran beside the listing.
  bool Listed = false;
  while (!Probe->AwaitEnd(kProbeWaitSliceMs)) {
    if (AskCancelCheck()) {
      Probe->End();
      NoteSideRun(true, kCancelledExitCode);
      return false;
    }
    if (Probe->OutputBytes() > kMostProbeOutput) {
      Probe->End();
      Listed = true;
    }
  }
  std::string Errors;
  const bool Read = Probe->ReadErrors(kMostProbeErrors, Errors);
  const bool Clean = Listed || (Probe->ExitCode() == 0 && Read && Errors.empty());
  // Refused for want of a login where the probe would ask for one, for a
  // certificate (which the user may have accepted since), or failed in a
  // tunnel that rode on no shared connection: made again now, as the probe
  // always goes.
  const TFailureCause Cause = CauseOfSvnError(Errors);
  const bool AsAlways =
      !Clean && Read &&
      ((NeedsLogin(Errors) && WouldAskForLogin(ParentUrl(FPath.VirtualPath()), TLoginAsk::UnlessHeldRefused)) ||
       Cause == TFailureCause::Certificate || Cause == TFailureCause::TunnelFailed);
  if (AsAlways) {
    ProbeParent();
    return true;
  }
  SettleParent(Clean, !Clean && FirmlyNoFolder(Read, Probe->ExitCode(), Errors));
  return true;
}

bool TSVNRepository::LoadListing(TLoginAsk Ask) {
  // Read into records as it arrives, into an array of its own, so that a
  // failure midway, or a holder of the previous array, sees the previous
  // entries unchanged. A listing that does not read whole (a cut
  // connection, a cancel) fails as a failed run.
  TListingSink Sink;
  const TListingRun Run = RunListing(FPath.VirtualPath(), Sink, Ask);
  FListed = Run.Clean;
  std::vector<TXmlListing> Lists;
  if (Run.TooLarge) NoteFailure(TFailureCause::TooLarge);
  if (FListed && !(Sink.Listing().End(Lists) && Lists.size() == 1)) {
    FListed = false;
    NoteFailure(TFailureCause::Unknown);
  }
  // A URL that names a file is no folder; only a listing that could be a
  // file's costs the run that tells.
  if (FListed && MayNameAFile(Lists.front()) && NamesFile(FPath.VirtualPath())) {
    FListed = false;
    NoteFailure(TFailureCause::NotAFolder);
  }
  NoteListing(FPath.VirtualPath(), FListed);
  if (!FListed) return !Run.TooLarge && WantsQuestions(FPath.VirtualPath(), Run);
  FItems = std::move(Lists.front().Items);
  ListingShown(FPath.VirtualPath(), FItems, true);
  return false;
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
        TRef<IObserver> Removed = std::move(FObservers[i]);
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
    TRef<IObserver> Current = FObservers[i];
    Current->Update();
    if (i < FObservers.size() && FObservers[i].Get() == Current.Get()) ++i;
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
  GuardedOperation([&] {
    TFailureScope Failures;
    TLoginScope Login;
    TForegroundWork Work;
    // A repository whose listing or probe failed tries again: the server may
    // be back, or the login given now.
    if (!FParentSettled) ProbeParent();
    // Keeps the entries that the host holds addresses into until the
    // observers have seen the new ones.
    const TFileArray Kept = FItems;
    {
      TWaitCursor Busy;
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
      TOwnedPath Parent(FPath.Get());
      Parent.SetVirtualPath(ParentUrl(FPath.VirtualPath()));
      Parent.AssignTo(Result);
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
    TOwnedPath Child(FPath.Get());
    Child.SetVirtualPath(ChildUrl(FPath.VirtualPath(), NameOf(*Item)));
    Child.AssignTo(Result);
  });
}

void TSVNRepository::GetTypeText(std::intptr_t, BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, u"in SVN");
  });
}

void TSVNRepository::ReadContent(const TFileItem* Item, AnsiRef* Result) {
  GuardedOperation([&] {
    if (!Item || !Result) return;
    AnsiString Output, Errors;
    std::uint32_t ExitCode = 0;
    TForegroundWork Work;
    TFailureScope Failures;
    // The file's bytes are what svn cat writes, untouched: it is sent where
    // the URL leads, so that svn writes no notice of a redirect before them.
    const std::u16string Url = ReachedUrl(ChildUrl(FPath.VirtualPath(), NameOf(*Item)));
    const std::u16string Line = SvnCommandLine(WideView(ReadCommand), Url);
    // Only a run that exited with 0 delivered the file: a cut connection, a
    // cancel or a failed start answers empty text, never the bytes that arrived.
    const bool Started = RunProcessWithLogin(Url, Line, TempFolder(), Output, Errors, ExitCode);
    if (!PlainSuccess(Started, ExitCode)) {
      Output = AnsiString();
      NoteFailedRun(Started, ExitCode, Errors.View());
    }
    Output.AssignTo(Result);
  });
}

void TSVNRepository::CopyFileTo(const TFileItem* Item, BSTR Folder) {
  GuardedOperation([&] {
    if (!Item) return;
    const std::u16string_view Name = NameOf(*Item);
    TFailureScope Failures;
    // A name that cannot be a file's here ("..", a separator, too long) is
    // the cause, not the folder.
    if (!IsWritableEntryName(Name)) return NoteFailure(TFailureCause::BadName);
    if (Item->Flags & kFlagDirectory) {
      TForegroundWork Work;
      return ExportFolder(ChildUrl(FPath.VirtualPath(), Name), WideView(Folder), Name);
    }
    TPendingFile File;
    if (!File.Open(WideView(Folder), Name)) return NoteFailure(TFailureCause::CannotWrite);
    TForegroundWork Work;
    // Sent where the URL leads, as for reading: the copy is svn cat's bytes.
    const std::u16string Url = ReachedUrl(ChildUrl(FPath.VirtualPath(), Name));
    const std::u16string Line = SvnCommandLine(WideView(CopyCommand), Url);
    AnsiString Errors;
    std::uint32_t ExitCode = 0;
    bool Fresh = true;  // the file opened above serves the first try
    const auto CopyOnce = [&](std::u16string_view Login, std::string_view Input, AnsiString& TryErrors,
                              std::uint32_t& TryExitCode) {
      // A try after a refused one starts on a fresh pending file; Open
      // removes the previous one first.
      if (!Fresh && !File.Open(WideView(Folder), Name)) {
        NoteFailure(TFailureCause::CannotWrite);
        return false;
      }
      Fresh = false;
      TFileSink Output(File);
      TErrorSink ErrorSink;
      const bool Started = RunProcess(Line + std::u16string(Login), TempFolder(), Input, Output, ErrorSink, TryExitCode);
      if (Started) TryErrors = ErrorSink.Finish();
      return Started;
    };
    bool Started = false;
    try {
      Started = RunWithLogin(Url, CopyOnce, Errors, ExitCode);
    } catch (const EWriteFailed&) {
      return NoteFailure(TFailureCause::CannotWrite);  // the pending file is removed as it goes
    }
    // Only a clean run puts the copy in place; anything else leaves the
    // folder, and a file of that name, as they were.
    if (!CleanSuccess(Started, ExitCode, Errors.Length())) return NoteFailedRun(Started, ExitCode, Errors.View());
    if (!File.Commit()) NoteFailure(TFailureCause::CannotWrite);
  });
}

}  // namespace qp
