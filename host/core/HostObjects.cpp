/*
 * Keeps what the module registers and hands it the view that is current. Registered objects are
 * held by reference in the order they came; null is answered with 0 and not kept. Observers run
 * only through NotifyObservers.
 */
#include "HostObjects.h"

#include "frame/Boundary.h"
#include "frame/WideString.h"

namespace qp::host {

std::int32_t TApplication::RegisterExtension(IExtension* Extension) {
  return Guarded(std::int32_t(0), [&] {
    // Counts the call before the null check: one null and one real extension make two
    // registrations but one entry.
    ++FRegistrations;
    if (!Extension) return std::int32_t(0);
    FExtensions.emplace_back(Extension);
    return std::int32_t(1);
  });
}

void TApplication::ShowCommandLine(BSTR Caption, BSTR Directory, BSTR CommandText, std::int32_t SelStart,
                                   std::int32_t SelLength) {
  Guarded([&] {
    TPromptCall Call{std::u16string(WideView(Caption)), std::u16string(WideView(Directory)),
                     std::u16string(WideView(CommandText)), SelStart, SelLength};
    // Recorded first, so the call is kept even when no OnPrompt is set.
    FPrompts.push_back(Call);
    if (OnPrompt) OnPrompt(Call);
  });
}

void TThreadContext::GetActiveView(IFileView** Result) {
  Guarded([&] {
    if (!Result) return;
    TRef<IFileView> Old = TRef<IFileView>::Adopt(*Result);
    *Result = TRef<IFileView>(FView).Detach();
  });
}

// Duplicates are not filtered: an observer registered twice is updated twice per round.
std::int32_t TServices::RegisterObserver(IObserver* Observer) {
  return Guarded(std::int32_t(0), [&] {
    if (Observer) FObservers.emplace_back(Observer);
    return std::int32_t(Observer ? 1 : 0);
  });
}

std::int32_t TServices::RegisterAction(IAction* Action) {
  return Guarded(std::int32_t(0), [&] {
    if (Action) FActions.emplace_back(Action);
    return std::int32_t(Action ? 1 : 0);
  });
}

void TServices::NotifyObservers() {
  // A copy: an observer may register more while it is called.
  std::vector<TRef<IObserver>> Now = FObservers;
  // The copy's references keep each observer alive through the round; one registered meanwhile is
  // first called in the next.
  for (const TRef<IObserver>& O : Now) O->Update();
}

void TServices::ReleaseAll() {
  // Actions first: they point at the observer without holding it.
  FActions.clear();
  FObservers.clear();
}

}  // namespace qp::host
