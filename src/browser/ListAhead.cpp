#include "browser/ListAhead.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "browser/ListableUrls.h"
#include "browser/ListingCache.h"
#include "browser/ListingXml.h"
#include "browser/RepositoryUrl.h"
#include "frame/CommandTexts.h"
#include "frame/VantelIntf.h"
#include "frame/WideString.h"
#include "runner/BackgroundRun.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"
#include "runner/TunnelEnvironment.h"
#include "conversation/SvnLogin.h"

namespace qp {
namespace {

using TClock = TListingCache::TClock;

// What one run may write before it counts as failed: far beyond four
// folders of as many entries as can be kept, far below what would strain the
// host. The system stops a POSIX child at that bound even while the host is
// idle; everywhere a run seen past it is ended.
constexpr std::size_t kMostOutputBytes = std::size_t(TBackgroundRun::kMostFileBytes);
constexpr std::size_t kMostErrorBytes = 64u << 10;
// How often a step that waits for a run looks at the user's cancel.
constexpr int kWaitSliceMs = 20;

struct TAheadRun {
  std::unique_ptr<TBackgroundRun> Run;
  std::vector<std::u16string> Urls;
  TClock::time_point Started;
};

// The work under way: the runs that go and the folders that wait for one.
struct TAhead {
  std::vector<TAheadRun> Runs;
  std::vector<std::u16string> Waiting;  // listing order: the first start first
  // Seconds one folder of a run took, the least of the runs that ended well;
  // until one has, nothing is known and a step never waits for a run.
  double SecondsPerFolder = -1;
};

// Made at the first listing shown, freed by EndListingAhead.
TAhead* gAhead = nullptr;
bool gOn = true;

void RunStarts();
void RunEnded(std::uint32_t ExitCode);

// Made with the runner's watch on it, so that every foreground run ends the
// background ones first.
TAhead& Ahead() {
  if (!gAhead) {
    gAhead = new TAhead();
    SetRunWatch(RunStarts, RunEnded);
  }
  return *gAhead;
}

// Listing ahead saves time and nothing else: an error on its way (memory
// running out) ends it, and the caller goes on as if nothing had been kept.
template <class F>
auto Safely(F&& Body) -> decltype(Body()) {
  try {
    return Body();
  } catch (...) {
    EndListingAhead();
    return decltype(Body())();
  }
}

bool IsFolder(const TFileItem& Item) { return (Item.Attributes & 0x10) != 0; }

std::u16string_view NameOf(const TFileItem& Item) {
  const std::int32_t Length = std::clamp<std::int32_t>(Item.NameLength, 0, kNameUnits);
  return std::u16string_view(Item.Name, std::size_t(Length));
}

// "svn ls --xml" for the folders, each as the foreground listing names it,
// and never a prompt; the login held for their server, if any.
std::unique_ptr<TBackgroundRun> StartRun(const std::vector<std::u16string>& Urls) {
  std::u16string Line = SvnCommandLine(WideView(ListCommand), Urls.front());
  for (std::size_t I = 1; I < Urls.size(); ++I) Line += SvnCommandLine(u" ", Urls[I]);
  Line += u" --non-interactive";
  std::unique_ptr<TBackgroundRun> Run;
  UseHeldLogin(Urls, [&](std::u16string_view LoginArguments, std::string_view Input) {
    Run = TBackgroundRun::Start(Line + std::u16string(LoginArguments), TempFolder(), Input);
  });
  return Run;
}

// Starts runs for the waiting folders while there is room.
void StartWaiting(TAhead& State) {
  while (State.Runs.size() < kRunsAtOnce && !State.Waiting.empty()) {
    const std::size_t Count = std::min(kFoldersPerRun, State.Waiting.size());
    std::vector<std::u16string> Urls(State.Waiting.begin(), State.Waiting.begin() + std::ptrdiff_t(Count));
    State.Waiting.erase(State.Waiting.begin(), State.Waiting.begin() + std::ptrdiff_t(Count));
    std::unique_ptr<TBackgroundRun> Run = StartRun(Urls);
    if (Run) State.Runs.push_back({std::move(Run), std::move(Urls), ListingNow()});
  }
}

// A folder whose listing cannot be kept is not listed ahead again for the
// lifetime of a kept listing: the run would cost the server and the next
// click its parsing, for nothing.
void NoteTooLarge(std::u16string_view Url) { KnownTooLargeUrls().Remember(Url, TListableUrls::TClock::now()); }

// The run's folder that a list of its output names, or npos: a list is
// filed under the folder its path names, whatever order the client wrote
// them in.
std::size_t FolderOf(const TAheadRun& Run, std::string_view ListPath) {
  for (std::size_t I = 0; I < Run.Urls.size(); ++I)
    if (SameUrl(ListPath, Run.Urls[I])) return I;
  return std::string::npos;
}

// Feeds a run's output file to the listing reader as it is read.
class TToListing final : public TOutputSink {
 public:
  explicit TToListing(TListingStream& Listing) : FListing(Listing) {}
  void Write(const char* Bytes, std::size_t Length) override { FListing.Feed(std::string_view(Bytes, Length)); }

 private:
  TListingStream& FListing;
};

// Keeps what an ended run listed, when it ended well and the listing reads
// whole; anything else is dropped. The output is read in pieces into the
// records, a folder with more entries than the cache could keep loses its
// records as it passes that bound.
void Harvest(TAhead& State, const TAheadRun& Ended) {
  std::string Errors;
  if (Ended.Run->ExitCode() != 0 || !Ended.Run->ReadErrors(kMostErrorBytes, Errors) || !Errors.empty()) return;
  TListingStream Listing(KeptListings().MostEntries());
  TToListing Sink(Listing);
  std::vector<TXmlListing> Lists;
  if (!Ended.Run->ReadOutput(kMostOutputBytes, Sink) || !Listing.End(Lists)) return;
  const TClock::time_point Now = ListingNow();
  std::size_t Kept = 0;
  for (TXmlListing& List : Lists) {
    const std::size_t Folder = FolderOf(Ended, List.Path);
    if (Folder == std::string::npos) continue;
    const std::u16string& Url = Ended.Urls[Folder];
    ++Kept;
    if (List.TooLarge) {
      NoteTooLarge(Url);
      continue;
    }
    // One that may be a file's listing needs the foreground's extra
    // question: it is left to a step.
    if (MayNameAFile(List)) continue;
    KeptListings().Keep(Url, List.Items, Ended.Started, false);
    KnownListableUrls().Remember(Url, TListableUrls::TClock::now());
  }
  if (Kept == 0) return;
  // A run is seen to end only at the next call from the host, maybe long
  // after: the shortest time per folder is the truest.
  const double Seconds = std::chrono::duration<double>(Now - Ended.Started).count() / double(Kept);
  if (State.SecondsPerFolder < 0 || Seconds < State.SecondsPerFolder) State.SecondsPerFolder = Seconds;
}

// Ends the run at Index; its folders, unless Drop, wait again at the front.
void EndRun(TAhead& State, std::size_t Index, bool Drop) {
  TAheadRun Ended = std::move(State.Runs[Index]);
  State.Runs.erase(State.Runs.begin() + std::ptrdiff_t(Index));
  Ended.Run.reset();  // ended, reaped, its files gone
  if (!Drop) State.Waiting.insert(State.Waiting.begin(), Ended.Urls.begin(), Ended.Urls.end());
}

// Takes in the runs that have ended, and starts waiting folders in their place.
void LookAtRuns(TAhead& State) {
  for (std::size_t I = 0; I < State.Runs.size();) {
    if (!State.Runs[I].Run->Ended()) {
      // One that writes more than could ever be kept is stopped; its folders
      // are not listed ahead again for a while (which of them is the large
      // one is not known).
      if (State.Runs[I].Run->OutputBytes() > kMostOutputBytes) {
        for (const std::u16string& Url : State.Runs[I].Urls) NoteTooLarge(Url);
        EndRun(State, I, true);
        continue;
      }
      ++I;
      continue;
    }
    const TAheadRun Ended = std::move(State.Runs[I]);
    State.Runs.erase(State.Runs.begin() + std::ptrdiff_t(I));
    Harvest(State, Ended);
  }
}

std::size_t RunListing(const TAhead& State, std::u16string_view Url) {
  for (std::size_t I = 0; I < State.Runs.size(); ++I)
    for (const std::u16string& Listed : State.Runs[I].Urls)
      if (Listed == Url) return I;
  return State.Runs.size();
}

// Waits for the run at Index when it should end within half a fresh run's
// time; answers whether it ended (then taken in). Cancelled is set when the
// user cancelled the wait (listing ahead then ends).
bool AwaitSoonEnough(TAhead& State, std::size_t Index, bool& Cancelled) {
  if (State.SecondsPerFolder < 0) return false;
  const TAheadRun& Run = State.Runs[Index];
  const double Expected = State.SecondsPerFolder * double(Run.Urls.size());
  const double Passed = std::chrono::duration<double>(ListingNow() - Run.Started).count();
  const double Allowed = State.SecondsPerFolder / 2;
  if (Expected - Passed > Allowed) return false;
  const auto Until = TClock::now() + std::chrono::duration<double>(Allowed);
  while (!Run.Run->AwaitEnd(kWaitSliceMs)) {
    if (AskCancelCheck()) {
      Cancelled = true;
      EndListingAhead();
      return false;
    }
    if (TClock::now() >= Until) return false;
  }
  LookAtRuns(State);
  return true;
}

// A foreground run is about to start: the background runs end, their
// folders wait.
void RunStarts() {
  Safely([] {
    LookAtRuns(*gAhead);
    while (!gAhead->Runs.empty()) EndRun(*gAhead, gAhead->Runs.size() - 1, false);
  });
}

// After the user's cancel nothing more is listed ahead until the next
// listing is shown.
void RunEnded(std::uint32_t ExitCode) {
  if (ExitCode == kCancelledExitCode) EndListingAhead();
}

// Keeps Url's listing as shown and starts listing its subfolders.
void Plan(std::u16string_view Url, const TFileArray& Items, bool Fresh) {
  // A listing taken from the cache keeps the time it was taken at.
  if (Fresh) {
    // One too large to keep is listed again at the next step into it, and
    // not ahead of one.
    if (!KeptListings().Keep(Url, Items, ListingNow(), true)) NoteTooLarge(Url);
  } else
    KeptListings().Show(Url);
  TAhead& State = Ahead();
  LookAtRuns(State);
  // The folders of the listing shown before are no longer one step away.
  State.Waiting.clear();
  std::vector<std::u16string> Planned;
  const TClock::time_point Now = ListingNow();
  // Over a tunnel whose every run would be a login, nothing is listed ahead.
  const bool Reaches = BackgroundRunReaches(CurrentTunnelFacts(), Url);
  for (std::int32_t I = 0; Reaches && I < Items.Length() && Planned.size() < kMostFoldersAhead; ++I) {
    if (!IsFolder(Items[I]) || NameOf(Items[I]).empty()) continue;
    std::u16string Child = ChildUrl(Url, NameOf(Items[I]));
    if (!KeptListings().Holds(Child, Now) && !KnownTooLargeUrls().Knows(Child, TListableUrls::TClock::now()))
      Planned.push_back(std::move(Child));
  }
  // Runs of the folder shown before end, unless they list one of these.
  for (std::size_t I = 0; I < State.Runs.size();) {
    bool Wanted = false;
    for (const std::u16string& Listed : State.Runs[I].Urls)
      Wanted = Wanted || std::find(Planned.begin(), Planned.end(), Listed) != Planned.end();
    if (Wanted) {
      for (const std::u16string& Listed : State.Runs[I].Urls)
        Planned.erase(std::remove(Planned.begin(), Planned.end(), Listed), Planned.end());
      ++I;
    } else {
      EndRun(State, I, true);
    }
  }
  State.Waiting = std::move(Planned);
  StartWaiting(State);
}

// A kept listing of Url, or one of a run that ends soon enough.
TKeptListing Take(std::u16string_view Url, TFileArray& Items) {
  const auto Found = [&] { return KeptListings().Find(Url, ListingNow(), Items) ? TKeptListing::Taken : TKeptListing::None; };
  if (gAhead) LookAtRuns(*gAhead);
  if (const TKeptListing Kept = Found(); Kept == TKeptListing::Taken || !gAhead) return Kept;
  const std::size_t Index = RunListing(*gAhead, Url);
  if (Index == gAhead->Runs.size()) return TKeptListing::None;
  bool Cancelled = false;
  if (AwaitSoonEnough(*gAhead, Index, Cancelled)) return Found();
  if (Cancelled) return TKeptListing::Cancelled;
  // Too far from its end: a fresh run is quicker. Its other folders wait.
  if (gAhead && Index < gAhead->Runs.size() && RunListing(*gAhead, Url) == Index) EndRun(*gAhead, Index, false);
  return TKeptListing::None;
}

}  // namespace

void ListingShown(std::u16string_view Url, const TFileArray& Items, bool Fresh) {
  if (gOn) Safely([&] { Plan(Url, Items, Fresh); });
}

TKeptListing TakeKeptListing(std::u16string_view Url, TFileArray& Items) {
  return gOn ? Safely([&] { return Take(Url, Items); }) : TKeptListing::None;
}

TForegroundWork::~TForegroundWork() {
  if (gAhead) Safely([] { StartWaiting(*gAhead); });
}

void EndListingAhead() {
  if (!gAhead) return;
  SetRunWatch(nullptr, nullptr);
  delete gAhead;  // each run is ended, reaped and its files removed as it goes
  gAhead = nullptr;
}

bool SetListingAhead(bool On) {
  const bool Previous = gOn;
  gOn = On;
  if (!On) {
    EndListingAhead();
    ForgetKeptListings();
  }
  return Previous;
}

}  // namespace qp
