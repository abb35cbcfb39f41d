// A small host for the commands' tests: the export table the module searches
// (current thread, application, message box, active window) and host objects
// whose state the tests set and whose calls they record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/InterfacedObject.h"
#include "frame/Paths.h"

namespace cmdtest {

qp::TFileItem MakeItem(std::u16string_view Name);

// A repository that lists the items it is given and counts the look-ups.
class TFakeRepository : public qp::TInterfacedObject<qp::IRepository> {
 public:
  explicit TFakeRepository(std::vector<std::u16string> Names = {}, std::u16string_view Folder = u"/wc");

  std::vector<qp::TFileItem> Items;
  qp::TOwnedPath Path;
  int ItemLookups = 0;

  void QP_STDCALL AddObserver(qp::IObserver*) override {}
  void QP_STDCALL RemoveObserver(qp::IObserver*) override {}
  bool QP_STDCALL HasObservers() override { return false; }
  void QP_STDCALL GetPath(qp::TPath* Result) override { Path.AssignTo(Result); }
  qp::TFileItem* QP_STDCALL GetItem(std::int32_t Index) override;
  std::int32_t QP_STDCALL GetCount() override { return std::int32_t(Items.size()); }
  bool QP_STDCALL IsListed() override { return true; }
  void QP_STDCALL GetPathText(qp::BSTR*) override {}
  std::uint8_t QP_STDCALL GetCapabilities() override { return 0; }
  void QP_STDCALL Refresh() override {}
  void QP_STDCALL NoOp1(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL NoOp2(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL NoOp3(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL GetParentPath(qp::TPath*) override {}
  std::int32_t QP_STDCALL ReturnsZero(std::intptr_t, std::intptr_t) override { return 0; }
  void QP_STDCALL GetChildPath(const qp::TFileItem*, qp::TPath*) override {}
  void QP_STDCALL GetTypeText(std::intptr_t, qp::BSTR*) override {}
  void QP_STDCALL ReadContent(const qp::TFileItem*, qp::AnsiRef*) override {}
  void QP_STDCALL CopyFileTo(const qp::TFileItem*, qp::BSTR) override {}
};

// A pane: its items (with selection and focus) and the repository it shows.
class TFakeView : public qp::TInterfacedObject<qp::IFileView> {
 public:
  qp::TRef<qp::IRepository> Repository;
  std::vector<qp::TFileItem> Items;
  std::vector<bool> Selected;
  int Focused = -1;
  std::vector<qp::TRef<qp::IRepository>> Opened;  // what OpenRepository was handed

  // Items named Names; those in SelectedNames selected; Focus focused.
  void SetItems(const std::vector<std::u16string>& Names, const std::vector<std::u16string>& SelectedNames = {},
                std::u16string_view Focus = {});

  void QP_STDCALL GetRepository(qp::IRepository** Result) override;
  void QP_STDCALL OpenRepository(qp::IRepository* Repository) override;
  qp::TFileItem* QP_STDCALL GetItem(std::int32_t Index) override { return &Items.at(std::size_t(Index)); }
  std::int32_t QP_STDCALL GetCount() override { return std::int32_t(Items.size()); }
  bool QP_STDCALL IsSelected(std::int32_t Index) override { return Selected.at(std::size_t(Index)); }
  std::int32_t QP_STDCALL GetSelectedCount() override;
  void QP_STDCALL Reserved7(std::intptr_t, std::intptr_t) override {}
  qp::TFileItem* QP_STDCALL GetFocusedItem() override {
    return Focused < 0 ? nullptr : &Items.at(std::size_t(Focused));
  }
};

class TFakeThread : public qp::TInterfacedObject<qp::IThreadContext> {
 public:
  qp::TRef<qp::IFileView> View;
  void QP_STDCALL GetActiveView(qp::IFileView** Result) override;
};

struct TPrompt {
  std::u16string Caption, Directory, Text;
  std::int32_t SelStart, SelLength;
};

class TFakeApplication : public qp::TInterfacedObject<qp::ICommandLineHost> {
 public:
  std::vector<TPrompt> Prompts;
  void QP_STDCALL Reserved1(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved2(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved3(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved4(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL ShowCommandLine(qp::BSTR Caption, qp::BSTR Directory, qp::BSTR CommandText, std::int32_t SelStart,
                                  std::int32_t SelLength) override;
};

// The service object handed to Initialize; records what registers, in order.
class TFakeServices : public qp::TInterfacedObject<qp::IObserverRegistry, qp::IActionRegistry> {
 public:
  std::vector<qp::TRef<qp::IObserver>> Observers;
  std::vector<qp::TRef<qp::IAction>> Actions;
  std::string Order;  // "o" per observer, "a" per action
  std::int32_t QP_STDCALL RegisterObserver(qp::IObserver* Observer) override;
  std::int32_t QP_STDCALL RegisterAction(qp::IAction* Action) override;
};

// An object that answers no interface but the basic one.
class TPlainObject : public qp::TInterfacedObject<qp::IObserver> {
 public:
  void QP_STDCALL Update() override {}
};

struct TShownBox {
  void* Owner;
  std::u16string Text;
  std::u16string Caption;
  std::uint32_t Style;
};

// What the module finds through the export table. Reset() gives a fresh
// pane showing an empty repository of folder "/wc".
struct THost {
  qp::TRef<qp::IInterface> Thread;       // answers Vantel@GetCurrentThread
  qp::TRef<qp::IInterface> Application;  // answers Vantel@GetApplication
  TFakeThread* ThreadContext = nullptr;  // the objects behind them, when fakes
  TFakeView* View = nullptr;             // kept alive by KeepView
  qp::TRef<qp::IFileView> KeepView;
  TFakeApplication* CommandLine = nullptr;
  std::vector<TShownBox> Boxes;
  void* ActiveWindow = reinterpret_cast<void*>(0x1234);

  void Reset();
  // The pane shows Repository.
  void Show(TFakeRepository* Repository);
};

extern THost Host;

std::string Utf8(std::u16string_view Text);

}  // namespace cmdtest
