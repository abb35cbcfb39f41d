// HostObjects.h - the host's application object, its thread context and the
// service object that a module's initialisation registers with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/InterfacedObject.h"

namespace qp::host {

// One ShowCommandLine call, texts as given.
struct TPromptCall {
  std::u16string Caption;
  std::u16string Directory;
  std::u16string CommandText;
  std::int32_t SelStart = 0;
  std::int32_t SelLength = 0;
};

// The application: keeps every extension registered with it, and hands each
// ShowCommandLine to the prompt presenter.
class TApplication final : public TInterfacedObject<IExtensionHost, ICommandLineHost> {
 public:
  std::int32_t QP_STDCALL RegisterExtension(IExtension* Extension) override;
  void QP_STDCALL Reserved1(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved2(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved3(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved4(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL ShowCommandLine(BSTR Caption, BSTR Directory, BSTR CommandText, std::int32_t SelStart,
                                  std::int32_t SelLength) override;

  const std::vector<TRef<IExtension>>& Extensions() const { return FExtensions; }
  std::int32_t RegistrationCount() const { return FRegistrations; }
  void ReleaseExtensions() { FExtensions.clear(); }

  std::function<void(const TPromptCall&)> OnPrompt;
  // Every ShowCommandLine so far, in order.
  const std::vector<TPromptCall>& Prompts() const { return FPrompts; }

 private:
  std::vector<TRef<IExtension>> FExtensions;
  std::vector<TPromptCall> FPrompts;
  std::int32_t FRegistrations = 0;
};

// The host thread's context: the pane that is active.
class TThreadContext final : public TInterfacedObject<IThreadContext> {
 public:
  void QP_STDCALL GetActiveView(IFileView** Result) override;

  void SetActiveView(IFileView* View) { FView = TRef<IFileView>(View); }
  IFileView* ActiveView() const { return FView.Get(); }

 private:
  TRef<IFileView> FView;
};

// What a module's Initialize receives: the observer and action registries,
// keeping their references in registration order.
class TServices final : public TInterfacedObject<IObserverRegistry, IActionRegistry> {
 public:
  std::int32_t QP_STDCALL RegisterObserver(IObserver* Observer) override;
  std::int32_t QP_STDCALL RegisterAction(IAction* Action) override;

  const std::vector<TRef<IObserver>>& Observers() const { return FObservers; }
  const std::vector<TRef<IAction>>& Actions() const { return FActions; }
  // Calls Update on every observer, in registration order.
  void NotifyObservers();
  void ReleaseAll();

 private:
  std::vector<TRef<IObserver>> FObservers;
  std::vector<TRef<IAction>> FActions;
};

}  // namespace qp::host
