// ListAhead.h - the folders one step away from the listing the host shows,
// listed in the background, so that a step into one of them needs no run.
//
// Once a listing has been handed to the host (ListingShown), its first
// kMostFoldersAhead subfolders, in the listing's order, that have no fresh
// listing kept (ListingCache.h) are listed by up to kRunsAtOnce background
// runs side by side, each "svn ls --xml" naming up to kFoldersPerRun of them
// (the client opens a session per folder, one after the other, so a run of
// four takes about four single listings). Their listings are kept as they
// come, and a step into one of those folders takes it from there.
//
// Nothing runs while the host is idle but the children themselves: the runs
// are looked at when the host next calls in. None runs beside a foreground
// run: the runner tells us of every run it starts (SetRunWatch), and the
// background runs end first; their folders are listed again once the host's
// call is done (TForegroundWork), or left when a new listing is shown or the
// user cancelled.
//
// Background runs never ask: a login held for the folders is used where it
// may go (SvnLogin.h; a run that it may not go with is not made), no prompt
// is shown, and a run that fails in any way is dropped (its folders are then
// listed as always when the user steps into them). Over svn's tunnels they
// cost no login: svn+ssh:// folders are listed ahead only over a connection
// ssh already shares, those of other tunnels not at all (TunnelEnvironment.h).
//
// Single-threaded, like every call into the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/FileArray.h"

namespace qp {

// At most this many subfolders of a listing are listed ahead (a folder with
// more lists its first ones), by at most this many runs at once, each naming
// at most this many folders. So a step's background work is at most four svn
// processes and sixteen sessions with the server, all started at once and
// ready after about four single listings' time.
constexpr std::size_t kMostFoldersAhead = 16;
constexpr std::size_t kRunsAtOnce = 4;
constexpr std::size_t kFoldersPerRun = 4;

// Url's listing, Items, has been handed to the host: it is kept as one of
// the two last shown (a Fresh one with the time now, one from the cache with
// the time it was taken at) and its subfolders are listed ahead.
void ListingShown(std::u16string_view Url, const TFileArray& Items, bool Fresh);

// A step into Url: Taken with Items when a listing of Url taken less than
// kKeptListingLifetime ago is kept, or a background run that lists it ends
// soon enough to beat a fresh run (it is then waited for); Cancelled when the
// user cancelled while it was waited for (the step ends there). Otherwise a
// run for Url is ended and None tells the caller to list it as always.
enum class TKeptListing { None, Taken, Cancelled };
TKeptListing TakeKeptListing(std::u16string_view Url, TFileArray& Items);

// The length of one call from the host that may run svn: on leaving, the
// folders that wait are listed again (none after a cancel).
class TForegroundWork {
 public:
  TForegroundWork() = default;
  ~TForegroundWork();
  TForegroundWork(const TForegroundWork&) = delete;
  TForegroundWork& operator=(const TForegroundWork&) = delete;
};

// Ends every background run, removes its files and forgets the folders that
// wait (module unload; tests).
void EndListingAhead();

// Whether listings are kept and folders listed ahead; on unless a test that
// counts every run switches it off. Returns the previous setting.
bool SetListingAhead(bool On);

}  // namespace qp
