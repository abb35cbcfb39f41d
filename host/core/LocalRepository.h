// LocalRepository.h - the host's own repository object for a local folder, and
// for the desktop (an empty listing at the top of the folder tree).
//
// Entries are sorted as the host shows them: folders first, then files, each
// by name in code-unit order. Names are zero-terminated, so the working copy's
// administrative folder ".svn" lists like any other entry.
#pragma once

#include <string>
#include <vector>

#include "frame/InterfacedObject.h"

namespace qp::host {

class TLocalRepository final : public TInterfacedObject<IRepository> {
 public:
  // Folder: absolute, UTF-8. Lists it at once.
  explicit TLocalRepository(std::string Folder);
  static TLocalRepository* Desktop();  // no references yet, like every new object

  bool IsDesktop() const { return FDesktop; }
  const std::string& Folder() const { return FFolder; }

  void QP_STDCALL AddObserver(IObserver* Observer) override;
  void QP_STDCALL RemoveObserver(IObserver* Observer) override;
  bool QP_STDCALL HasObservers() override;
  void QP_STDCALL GetPath(TPath* Result) override;
  TFileItem* QP_STDCALL GetItem(std::int32_t Index) override;
  std::int32_t QP_STDCALL GetCount() override;
  bool QP_STDCALL IsListed() override;
  void QP_STDCALL GetPathText(BSTR* Result) override;
  std::uint8_t QP_STDCALL GetCapabilities() override;
  void QP_STDCALL Refresh() override;
  void QP_STDCALL NoOp1(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL NoOp2(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL NoOp3(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL GetParentPath(TPath* Result) override;
  std::int32_t QP_STDCALL ReturnsZero(std::intptr_t, std::intptr_t) override { return 0; }
  void QP_STDCALL GetChildPath(const TFileItem* Item, TPath* Result) override;
  void QP_STDCALL GetTypeText(std::intptr_t Value, BSTR* Result) override;
  void QP_STDCALL ReadContent(const TFileItem* Item, AnsiRef* Result) override;
  void QP_STDCALL CopyFileTo(const TFileItem* Item, BSTR Folder) override;

 private:
  TLocalRepository() = default;
  void Load();
  // The entry's name as the system spells it; empty for an address that is
  // not one of this listing's entries.
  std::string NameOf(const TFileItem* Item) const;

  std::string FFolder;
  bool FDesktop = false;
  bool FListed = false;
  std::vector<TFileItem> FItems;
  std::vector<std::string> FNativeNames;  // one per entry: names that do not decode, or that the record cuts, still open
  std::vector<TRef<IObserver>> FObservers;
};

// The first NameLength units of an entry's name (bounded by the field).
std::u16string EntryName(const TFileItem& Item);

}  // namespace qp::host
