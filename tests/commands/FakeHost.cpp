/*
 * Plays the host for the commands under test. Calls arrive through the export table at the end,
 * whose functions read the global Host; from its thread object a caller gets to the pane and from
 * there to the repository shown. Tests set that state through the plain pointers in Host and read
 * back what the fakes recorded. Reset() has to run first, since those pointers are null until
 * then.
 */
#include "FakeHost.h"

#include <algorithm>
#include <cstring>

#include "frame/CodePage.h"
#include "frame/CommandTexts.h"
#include "frame/HostExports.h"
#include "frame/WideString.h"
#include "support/LoginPrompts.h"

namespace cmdtest {

THost Host;

qp::TFileItem MakeItem(std::u16string_view Name) {
  qp::TFileItem Item{};
  const std::size_t N = std::min<std::size_t>(Name.size(), qp::kMaxNameUnits);
  std::copy_n(Name.data(), N, Item.Name);
  Item.NameLength = std::int32_t(N);
  // Copies the whole buffer and not just N units, so the zeros after the name come along.
  std::copy_n(Item.Name, qp::kNameUnits, Item.AltName);
  Item.AltNameLength = Item.NameLength;
  Item.State = 1;
  return Item;
}

std::string Utf8(std::u16string_view Text) { return qp::WideToUtf8(Text); }

TFakeRepository::TFakeRepository(std::vector<std::u16string> Names, std::u16string_view Folder) {
  for (const auto& N : Names) Items.push_back(MakeItem(N));
  Path.SetDirectory(Folder);
}

// The pointer leads into Items and holds only until that vector changes. An index out of range,
// negative ones included, throws from at().
qp::TFileItem* TFakeRepository::GetItem(std::int32_t Index) {
  ++ItemLookups;
  return &Items.at(std::size_t(Index));
}

void TFakeView::SetItems(const std::vector<std::u16string>& Names, const std::vector<std::u16string>& SelectedNames,
                         std::u16string_view Focus) {
  Items.clear();
  Selected.clear();
  Focused = -1;
  for (const auto& N : Names) {
    // The index is taken before the push, so it is the one the item is about to get: names a, b, c
    // with focus c give 2. Without a match Focused stays -1, and of equal names the last wins.
    if (N == Focus) Focused = int(Items.size());
    Items.push_back(MakeItem(N));
    Selected.push_back(std::find(SelectedNames.begin(), SelectedNames.end(), N) != SelectedNames.end());
  }
}

void TFakeView::GetRepository(qp::IRepository** Result) {
  qp::TRef<qp::IRepository> Copy(Repository);
  // The caller receives a reference of its own. What *Result held before is adopted by a temporary
  // and so released, which means it must be null or an owned reference on entry. Taking Copy first
  // keeps the object alive if both are the same.
  qp::TRef<qp::IRepository>::Adopt(std::exchange(*Result, Copy.Detach()));
}

void TFakeView::OpenRepository(qp::IRepository* Opening) {
  Opened.emplace_back(Opening);
  Repository = qp::TRef<qp::IRepository>(Opening);
}

std::int32_t TFakeView::GetSelectedCount() {
  return std::int32_t(std::count(Selected.begin(), Selected.end(), true));
}

void TFakeThread::GetActiveView(qp::IFileView** Result) {
  qp::TRef<qp::IFileView> Copy(View);
  qp::TRef<qp::IFileView>::Adopt(std::exchange(*Result, Copy.Detach()));
}

void TFakeApplication::ShowCommandLine(qp::BSTR Caption, qp::BSTR Directory, qp::BSTR CommandText,
                                       std::int32_t SelStart, std::int32_t SelLength) {
  Prompts.push_back({std::u16string(qp::WideView(Caption)), std::u16string(qp::WideView(Directory)),
                     std::u16string(qp::WideView(CommandText)), SelStart, SelLength});
}

std::int32_t TFakeServices::RegisterObserver(qp::IObserver* Observer) {
  Observers.emplace_back(Observer);
  // Both registries append to the one string, which keeps the order between observers and actions
  // that two separate vectors would lose.
  Order += 'o';
  return 0;
}

std::int32_t TFakeServices::RegisterAction(qp::IAction* Action) {
  Actions.emplace_back(Action);
  Order += 'a';
  return 0;
}

void THost::Reset() {
  qp::PrepareCommandTexts();  // as the module does at load
  auto* NewThread = new TFakeThread();
  auto* NewView = new TFakeView();
  auto* NewApp = new TFakeApplication();
  Thread = qp::TRef<qp::IInterface>(static_cast<qp::IThreadContext*>(NewThread));
  Application = qp::TRef<qp::IInterface>(static_cast<qp::ICommandLineHost*>(NewApp));
  NewThread->View = qp::TRef<qp::IFileView>(NewView);
  ThreadContext = NewThread;
  View = NewView;
  // A second reference, so View stays valid even if a test replaces the thread or its pane.
  KeepView = NewThread->View;
  CommandLine = NewApp;
  Boxes.clear();
  // Must follow the assignment of View, through which Show writes.
  Show(new TFakeRepository());
}

void THost::Show(TFakeRepository* Repository) { View->Repository = qp::TRef<qp::IRepository>(Repository); }

namespace {

void QP_STDCALL GetCurrentThread(qp::IInterface** Result) {
  // Host is read at every call, so the constant table keeps working after Reset has put new
  // objects in place.
  qp::TRef<qp::IInterface> Copy(Host.Thread);
  qp::TRef<qp::IInterface>::Adopt(std::exchange(*Result, Copy.Detach()));
}

void QP_STDCALL GetApplication(qp::IInterface** Result) {
  qp::TRef<qp::IInterface> Copy(Host.Application);
  qp::TRef<qp::IInterface>::Adopt(std::exchange(*Result, Copy.Detach()));
}

int ShowBox(void* Owner, const char16_t* Text, const char16_t* Caption, std::uint32_t Style) {
  // Text and Caption are copied into strings and must not be null.
  Host.Boxes.push_back({Owner, Text, Caption, Style});
  // The value MessageBoxW gives for OK, as if the user had closed the box at once.
  return 1;
}

void* ActiveWindow() { return Host.ActiveWindow; }

}  // namespace
}  // namespace cmdtest

// extern: a const array would otherwise have internal linkage and stay hidden.
extern "C" const qp::THostExport QP_HOST_EXPORT_TABLE[] = {
    {qp::kGetCurrentThreadName, qp::ExportAddress(&cmdtest::GetCurrentThread)},
    {qp::kGetApplicationName, qp::ExportAddress(&cmdtest::GetApplication)},
    {QP_DESKTOP_MESSAGEBOXW, qp::ExportAddress(&cmdtest::ShowBox)},
    {QP_DESKTOP_GETACTIVEWINDOW, qp::ExportAddress(&cmdtest::ActiveWindow)},
    {QP_DESKTOP_PROMPTCREDENTIALSW, qp::ExportAddress(&qptest::AnswerLoginPrompt)},
    {nullptr, nullptr},
};
