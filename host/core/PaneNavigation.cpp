/*
 * Moves the pane between repositories and tells where it stands. ShowPath sends a path with a
 * provider tag to the extensions' factories, a desktop path to the host's own desktop object and
 * the rest to ShowFolder. Factory and folder repositories then pass through ShowListed, which
 * checks the listing before it touches the pane, so a failed move leaves the old content on show.
 */
#include "host/core/PaneNavigation.h"

#include "frame/CodePage.h"
#include "host/core/Cancel.h"
#include "host/core/CommandError.h"
#include "host/core/DesktopHost.h"
#include "host/core/HostOs.h"
#include "host/core/LocalRepository.h"
#include "host/core/PathRecord.h"

namespace qp::host {

namespace {

constexpr std::uint64_t kUnixEpochIn100ns = 116444736000000000ull;

std::int64_t UnixSeconds(const TFileTime& Time) {
  // The unsigned difference wraps for times before 1970 and the cast makes it negative: one unit
  // before the epoch gives -1, which the rounding below turns into second -1, where plain division
  // would give 0.
  std::int64_t Units = std::int64_t((std::uint64_t(Time.High) << 32 | Time.Low) - kUnixEpochIn100ns);
  // Floor division, so times before 1970 round down.
  return Units >= 0 ? Units / 10000000 : -((-Units + 9999999) / 10000000);
}

}  // namespace

TEntryView DecodeEntry(const TFileItem& Item) {
  TEntryView V;
  V.Directory = (Item.Flags & kFlagDirectory) != 0;
  V.Size = Item.Size;
  V.Revision = Item.Revision;
  V.LastWriteUnix = UnixSeconds(Item.LastWriteTime);
  V.Name = WideToUtf8(EntryName(Item));
  return V;
}

IRepository& TPaneNavigation::Shown() {
  IRepository* R = FPane ? FPane->Repository() : nullptr;
  if (!R) Fail("the pane shows nothing");
  return *R;
}

TFileItem& TPaneNavigation::Entry(const std::string& Name) {
  std::int32_t i = FPane->Find(Utf8ToWide(Name));
  TFileItem* Item = i < 0 ? nullptr : Shown().GetItem(i);
  if (!Item) Fail("no entry named '" + Name + "'");
  return *Item;
}

bool TPaneNavigation::IsDesktopPath(const TPath& P) {
  // A provider tag rules the desktop out; without one, a null item list counts only when both
  // texts are empty too.
  return !P.Provider && (desktop::IsDesktopItemIdList(P.ItemIdList) ||
                         (!P.ItemIdList && WideView(P.Directory).empty() && WideView(P.VirtualPath).empty()));
}

TRef<IRepository> TPaneNavigation::FromFactories(const TPath& Path) {
  for (const TRef<IExtension>& E : FApplication->Extensions()) {
    TRef<IRepositoryFactory> Factory = QueryAs<IRepositoryFactory>(E.Get());
    if (!Factory) continue;
    TRef<IRepository> R;
    Factory->CreateRepository(&Path, R.Put());
    // A factory that leaves R null has declined, so the next extension is asked.
    if (R) return R;
  }
  return {};
}

void TPaneNavigation::ShowPath(TPath& Path) {
  if (Path.Provider) {
    TRef<IRepository> R = FromFactories(Path);
    if (!R) Fail("no extension opens this path");
    ShowListed(*R.Get());
    return;
  }
  if (IsDesktopPath(Path)) {
    // The texts' owner does not free the item list, so it is released here and cleared lest the
    // caller's record keep a dead pointer.
    if (Path.ItemIdList) desktop::ReleaseItemIdList(Path.ItemIdList);
    Path.ItemIdList = nullptr;
    // The new object has no references yet; the temporary TRef holds it during the call.
    FPane->Show(TRef<IRepository>(TLocalRepository::Desktop()).Get());
    return;
  }
  ShowFolder(WideToUtf8(WideView(Path.Directory)));
}

void TPaneNavigation::ShowFolder(const std::string& Folder) {
  std::string Absolute = os::AbsoluteFolder(Folder);
  if (Absolute.empty() || !os::IsFolder(Absolute)) Fail("not a folder: " + Folder);
  TRef<IRepository> R(new TLocalRepository(Absolute));
  ShowListed(*R.Get());
}

namespace {

[[noreturn]] void FailUnlisted(IRepository& Repository) {
  // A cancelled listing also ends up unlisted, so the cancel is tested first.
  if (CancelRequested()) FailCancelled();
  Fail("cannot list " + TPaneNavigation::LocationOf(Repository));
}

}  // namespace

void TPaneNavigation::ShowListed(IRepository& Repository) {
  if (!Repository.IsListed()) FailUnlisted(Repository);
  FPane->Show(&Repository);
}

void TPaneNavigation::NeedListed() {
  if (!Shown().IsListed()) FailUnlisted(Shown());
}

std::string TPaneNavigation::LocationOf(IRepository& Repository) {
  THostPath P;
  Repository.GetPath(&P.Path);
  if (P.Path.Provider) return WideToUtf8(WideView(P.Path.VirtualPath));
  if (IsDesktopPath(P.Path)) return "desktop";
  return WideToUtf8(WideView(P.Path.Directory));
}

std::string TPaneNavigation::Location() { return LocationOf(Shown()); }

bool TPaneNavigation::ShowsLocalFolder() {
  // Shown would raise an error for an empty pane; here that is simply a no.
  if (!FPane || !FPane->Repository()) return false;
  THostPath P;
  Shown().GetPath(&P.Path);
  return !P.Path.Provider && !IsDesktopPath(P.Path);
}

}  // namespace qp::host
