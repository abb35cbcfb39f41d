#include "commands/SVNAction.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/ActivePane.h"
#include "commands/PromptLine.h"
#include "commands/SVNObserver.h"
#include "frame/AnsiString.h"
#include "frame/Boundary.h"
#include "frame/Desktop.h"
#include "frame/HostServices.h"
#include "frame/WideString.h"
#include "runner/FailureScope.h"

namespace qp {

void T0SVNAction::GetCaption(BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, Caption());
  });
}

std::int32_t T0SVNAction::GetExtraValue() {
  return Guarded(std::int32_t(0), [] { return std::int32_t(0); });
}

void T0SVNAction::GetExtraObject(IInterface** Result) {
  Guarded([&] {
    if (Result) TRef<IInterface>::Adopt(std::exchange(*Result, nullptr));  // releases what it held
  });
}

bool T0SVNAction::Execute() {
  return GuardedOperation(false, [this] {
    TFailureScope Failures;  // one box for the command and what it opens
    return Run();
  });
}

void T0SVNAction::GetIdentifier(AnsiRef* Result) {
  Guarded([&] {
    if (Result) AnsiString(Identifier()).AssignTo(Result);
  });
}

void T0SVNAction::GetDescription(BSTR* Result) {
  Guarded([&] {
    if (Result) AssignWide(Result, Description());
  });
}

// Without an observer the command is disabled, just as when the observer reports no working copy.
bool T0SVNAction::GetEnabled() {
  return Guarded(false, [this] { return FObserver && FObserver->WorkingCopy(); });
}

namespace {

// The first NameLength units of the item's name, within its array.
std::u16string_view ItemName(const TFileItem& Item) {
  // The length comes from the host's item: -1 becomes 0 and anything above kNameUnits is cut, so
  // the view stays within the array.
  std::int32_t Length = std::clamp(Item.NameLength, std::int32_t(0), std::int32_t(kNameUnits));
  return std::u16string_view(Item.Name, std::size_t(Length));
}

// The box for an entry whose name svn.exe cannot be given.
std::u16string UnreadableNameText(std::u16string_view Name) {
  std::u16string Text = u"「";
  Text += Name;
  Text += u"」という名前は、このシステムのコード ページでは svn.exe に渡せません。"
          u"短い名前 (8.3 形式) もないため、コマンド ラインを用意できませんでした。"
          u"コード ページにある文字だけの名前に変えてから、もう一度お試しください。";
  return Text;
}

}  // namespace

bool T0SVNAction::PromptCommandLine(std::u16string_view Caption, std::u16string_view CommandText,
                                    std::int32_t SelStart, std::int32_t SelLength, bool SelectLastName,
                                    TNameRule Rule) {
  TActivePane Pane = ActivePane();
  IFileView& View = *Pane.View.Get();

  // Decided before anything is appended.
  const bool LastNameCase = SelectLastName && View.GetSelectedCount() == 1;
  // The pane's index order; the focused item only when nothing is selected.
  std::vector<std::u16string_view> Names;
  if (View.GetCount() > 0) {
    if (View.GetSelectedCount() == 0) {
      if (const TFileItem* Focused = View.GetFocusedItem()) Names.push_back(ItemName(*Focused));
    } else {
      const std::int32_t Count = View.GetCount();
      for (std::int32_t Index = 0; Index < Count; ++Index) {
        if (!View.IsSelected(Index)) continue;
        if (const TFileItem* Item = View.GetItem(Index)) Names.push_back(ItemName(*Item));
      }
    }
  }
  // Each name as svn reads it; a line naming another entry would be worse than none.
  std::vector<std::u16string> Readable;
  for (std::u16string_view Name : Names) {
    std::optional<std::u16string> Read = NameSvnCanRead(Pane.Folder(), Name);
    if (!Read) {
      desktop::ShowMessageBox(desktop::ActiveWindow(), UnreadableNameText(Name), Caption,
                              desktop::kOk | desktop::kIconWarning);
      return false;
    }
    Readable.push_back(std::move(*Read));
  }
  const std::vector<std::u16string_view> Words(Readable.begin(), Readable.end());
  const TPromptLine Line = ComposePromptLine(CommandText, Words, SelStart, SelLength, LastNameCase, Rule);

  TRef<ICommandLineHost> Host = Convert<ICommandLineHost>(HostApplication().Get());
  WideString CaptionText(Caption), LineText(Line.Text);
  Host->ShowCommandLine(CaptionText.Get(), Pane.Path.Get().Directory, LineText.Get(), Line.SelStart, Line.SelLength);
  return true;
}

}  // namespace qp
