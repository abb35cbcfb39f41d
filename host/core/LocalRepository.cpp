/*
 * Presents one folder's entries as fixed-size records that callers reach by index or address. Load
 * fills two parallel vectors, the records and the system's spelling of each name. Methods that
 * take an entry turn its address back into an index to find that spelling, so opening a file does
 * not depend on the name shown. Refresh lists again and then tells the observers.
 */
#include "LocalRepository.h"

#include <algorithm>
#include <cstring>

#include "frame/AnsiString.h"
#include "frame/Boundary.h"
#include "frame/CodePage.h"
#include "host/core/HostOs.h"
#include "host/core/PathRecord.h"

namespace qp::host {

namespace {

void FillItem(TFileItem& Item, const os::TFolderEntry& Entry) {
  // Zeroing first leaves the units after the name, and each field not set below, at zero.
  std::memset(&Item, 0, sizeof Item);
  std::size_t Units = std::min<std::size_t>(Entry.Name.size(), kMaxNameUnits);
  Item.NameLength = std::int32_t(Units);
  std::memcpy(Item.Name, Entry.Name.data(), Units * sizeof(WideChar));
  Item.AltNameLength = Item.NameLength;
  std::memcpy(Item.AltName, Item.Name, sizeof Item.Name);
  Item.Size = Entry.Size;
  Item.Flags = Entry.Directory ? kFlagDirectory : 0;
  Item.State = 1;
  // Low half first, then high: 0x100000002 is stored as {2, 1}.
  Item.LastWriteTime = {std::uint32_t(Entry.LastWrite), std::uint32_t(Entry.LastWrite >> 32)};
  Item.Attributes = Entry.Directory ? kAttributeDirectory : 0;
}

// The path of a local folder: no item list, no provider (the host's own).
void AssignFolderPath(TPath* Result, const std::string& Folder) {
  AssignPath(Result, nullptr, Utf8ToWide(Folder), u"", nullptr);
}

}  // namespace

std::u16string EntryName(const TFileItem& Item) {
  // The length is read from the record, so it is bounded first: -1 becomes 0 instead of a huge
  // size_t, and a large one stops at the field's end.
  std::int32_t N = std::clamp<std::int32_t>(Item.NameLength, 0, kNameUnits);
  return std::u16string(Item.Name, std::size_t(N));
}

TLocalRepository::TLocalRepository(std::string Folder) : FFolder(std::move(Folder)) { Load(); }

TLocalRepository* TLocalRepository::Desktop() {
  // The private constructor does not call Load, so the listed flag is set by hand. FDesktop also
  // makes later Load calls return at once, which keeps that flag true.
  auto* R = new TLocalRepository();
  R->FDesktop = true;
  R->FListed = true;
  return R;
}

void TLocalRepository::Load() {
  if (FDesktop) return;
  std::vector<os::TFolderEntry> Entries;
  FListed = os::ListFolder(FFolder, Entries);
  std::sort(Entries.begin(), Entries.end(), [](const os::TFolderEntry& a, const os::TFolderEntry& b) {
    if (a.Directory != b.Directory) return a.Directory;
    return a.Name < b.Name;
  });
  std::vector<TFileItem> Items(Entries.size());
  std::vector<std::string> Native(Entries.size());
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    FillItem(Items[i], Entries[i]);
    Native[i] = std::move(Entries[i].NativeName);
  }
  // Filled in one loop and swapped in as a pair, so index i means the same entry in both vectors.
  FItems.swap(Items);
  FNativeNames.swap(Native);
}

std::string TLocalRepository::NameOf(const TFileItem* Item) const {
  if (!Item) return {};
  // Only entries of this listing: an address from elsewhere names nothing.
  if (FItems.empty() || Item < FItems.data() || Item >= FItems.data() + FItems.size()) return {};
  // Pointer subtraction counts records, not bytes, which makes it the index into the names too.
  return FNativeNames[std::size_t(Item - FItems.data())];
}

void TLocalRepository::AddObserver(IObserver* Observer) {
  Guarded([&] {
    if (Observer) FObservers.emplace_back(Observer);
  });
}

void TLocalRepository::RemoveObserver(IObserver* Observer) {
  Guarded([&] {
    // Searches from the back and stops at the first match, so an observer added twice loses its
    // latest registration and keeps the earlier one.
    for (std::size_t i = FObservers.size(); i-- > 0;)
      if (FObservers[i].Get() == Observer) {
        FObservers.erase(FObservers.begin() + std::ptrdiff_t(i));
        return;
      }
  });
}

bool TLocalRepository::HasObservers() { return !FObservers.empty(); }

void TLocalRepository::GetPath(TPath* Result) {
  Guarded([&] {
    if (!Result) return;
    if (FDesktop) {
      AssignPath(Result, nullptr, u"", u"", nullptr);
      return;
    }
    AssignFolderPath(Result, FFolder);
  });
}

TFileItem* TLocalRepository::GetItem(std::int32_t Index) {
  if (Index < 0 || std::size_t(Index) >= FItems.size()) return nullptr;
  return &FItems[std::size_t(Index)];
}

std::int32_t TLocalRepository::GetCount() { return std::int32_t(FItems.size()); }
bool TLocalRepository::IsListed() { return FListed; }

void TLocalRepository::GetPathText(BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, FDesktop ? std::u16string() : Utf8ToWide(FFolder));
  });
}

std::uint8_t TLocalRepository::GetCapabilities() {
  return std::uint8_t(FDesktop ? kCapBasic : kCapBasic | kCapHasParent);
}

void TLocalRepository::Refresh() {
  Guarded([&] {
    // The old entries stay valid until the observers have been told.
    std::vector<TFileItem> Kept;
    // The swap moves the buffer without copying, so addresses from GetItem stay readable until
    // Kept goes at the end. NameOf no longer accepts them, as they lie outside the new listing.
    Kept.swap(FItems);
    Load();
    // Looping over a copy lets an observer add or remove registrations during Update. The copied
    // references also keep a removed observer alive until the loop ends.
    std::vector<TRef<IObserver>> Now = FObservers;
    for (const TRef<IObserver>& O : Now) O->Update();
  });
}

void TLocalRepository::GetParentPath(TPath* Result) {
  Guarded([&] {
    if (!Result) return;
    std::string Parent = FDesktop ? std::string() : os::ParentFolder(FFolder);
    if (Parent.empty()) {
      // Above a root is the desktop, and above the desktop the desktop again.
      AssignPath(Result, nullptr, u"", u"", nullptr);
      return;
    }
    AssignFolderPath(Result, Parent);
  });
}

void TLocalRepository::GetChildPath(const TFileItem* Item, TPath* Result) {
  Guarded([&] {
    if (!Result) return;
    std::string Name = NameOf(Item);
    // For an unknown entry the caller's path stays as it was.
    if (Name.empty()) return;
    AssignFolderPath(Result, os::JoinPath(FFolder, Name));
  });
}

void TLocalRepository::GetTypeText(std::intptr_t, BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, u"");
  });
}

void TLocalRepository::ReadContent(const TFileItem* Item, AnsiRef* Result) {
  Guarded([&] {
    if (!Result) return;
    std::string Bytes;
    std::string Name = NameOf(Item);
    if (!Name.empty()) os::ReadFile(os::JoinPath(FFolder, Name), Bytes);
    // Reached for unknown entries and failed reads too; Bytes is then empty.
    AnsiString(Bytes).AssignTo(Result);
  });
}

void TLocalRepository::CopyFileTo(const TFileItem* Item, BSTR Folder) {
  Guarded([&] {
    std::string Name = NameOf(Item);
    // The name test comes first, so Flags is not read through a null or foreign address.
    if (Name.empty() || (Item->Flags & kFlagDirectory)) return;
    std::string Bytes;
    // Leaving here keeps an unreadable source from replacing the target with an empty file.
    if (!os::ReadFile(os::JoinPath(FFolder, Name), Bytes)) return;
    os::WriteFile(os::JoinPath(WideToUtf8(WideView(Folder)), Name), Bytes);
  });
}

}  // namespace qp::host
