// FileView.h - the host's file pane: the repository it shows, the selection
// and the focus. Selection and focus are kept by entry name, so they survive a
// refresh and never point past the end of a shorter listing.
#pragma once

#include <set>
#include <string>

#include "frame/InterfacedObject.h"

namespace qp::host {

class TFileView final : public TInterfacedObject<IFileView> {
 public:
  void QP_STDCALL GetRepository(IRepository** Result) override;
  void QP_STDCALL OpenRepository(IRepository* Repository) override;
  TFileItem* QP_STDCALL GetItem(std::int32_t Index) override;
  std::int32_t QP_STDCALL GetCount() override;
  bool QP_STDCALL IsSelected(std::int32_t Index) override;
  std::int32_t QP_STDCALL GetSelectedCount() override;
  void QP_STDCALL Reserved7(std::intptr_t, std::intptr_t) override {}
  TFileItem* QP_STDCALL GetFocusedItem() override;

  IRepository* Repository() const { return FRepository.Get(); }
  // Shows Repository (the pane takes a reference), clearing selection and focus.
  void Show(IRepository* Repository);
  void Select(std::set<std::u16string> Names) { FSelected = std::move(Names); }
  void Focus(std::u16string Name) { FFocus = std::move(Name); }
  const std::set<std::u16string>& Selected() const { return FSelected; }
  const std::u16string& Focused() const { return FFocus; }
  // Index of the entry with this name, or -1.
  std::int32_t Find(const std::u16string& Name);
  // Lets go of the repository (before the module that made it goes).
  void Clear();

 private:
  TRef<IRepository> FRepository;
  std::set<std::u16string> FSelected;
  std::u16string FFocus;
};

}  // namespace qp::host
