/*
 * Answers every question about the pane from the repository it holds at that moment, looking
 * stored names up again on each call. A selected or focused name that the listing lacks therefore
 * counts as nothing. Without a repository the count is 0, so the loops end before they touch the
 * null reference.
 */
#include "FileView.h"

#include "frame/Boundary.h"
#include "host/core/LocalRepository.h"

namespace qp::host {

void TFileView::GetRepository(IRepository** Result) {
  Guarded([&] {
    if (!Result) return;
    // Adopts the reference that the caller's variable held, so it is released on leaving, after
    // the new one is stored. The variable must hold null or a reference it owns.
    TRef<IRepository> Old = TRef<IRepository>::Adopt(*Result);
    *Result = TRef<IRepository>(FRepository).Detach();
  });
}

void TFileView::OpenRepository(IRepository* Repository) {
  Guarded([&] { Show(Repository); });
}

void TFileView::Show(IRepository* Repository) {
  TRef<IRepository> Keep(Repository);  // the new one first: it may be the one shown
  FRepository = Keep;
  FSelected.clear();
  FFocus.clear();
}

TFileItem* TFileView::GetItem(std::int32_t Index) {
  return Guarded(static_cast<TFileItem*>(nullptr), [&]() -> TFileItem* {
    if (!FRepository || Index < 0 || Index >= FRepository->GetCount()) return nullptr;
    return FRepository->GetItem(Index);
  });
}

std::int32_t TFileView::GetCount() {
  return Guarded(std::int32_t(0), [&] { return FRepository ? FRepository->GetCount() : 0; });
}

bool TFileView::IsSelected(std::int32_t Index) {
  return Guarded(false, [&] {
    TFileItem* Item = GetItem(Index);
    return Item && FSelected.count(EntryName(*Item)) != 0;
  });
}

// Counts listed entries, not stored names: with "a" and "b" selected but only "a" listed, the
// answer is 1.
std::int32_t TFileView::GetSelectedCount() {
  return Guarded(std::int32_t(0), [&] {
    std::int32_t N = 0, Count = GetCount();
    for (std::int32_t i = 0; i < Count; ++i)
      if (IsSelected(i)) ++N;
    return N;
  });
}

TFileItem* TFileView::GetFocusedItem() {
  return Guarded(static_cast<TFileItem*>(nullptr), [&]() -> TFileItem* {
    if (FFocus.empty()) return nullptr;
    std::int32_t i = Find(FFocus);
    return i < 0 ? nullptr : GetItem(i);
  });
}

std::int32_t TFileView::Find(const std::u16string& Name) {
  std::int32_t Count = GetCount();
  for (std::int32_t i = 0; i < Count; ++i)
    if (TFileItem* Item = FRepository->GetItem(i); Item && EntryName(*Item) == Name) return i;
  return -1;
}

void TFileView::Clear() {
  FRepository.Reset();
  FSelected.clear();
  FFocus.clear();
}

}  // namespace qp::host
