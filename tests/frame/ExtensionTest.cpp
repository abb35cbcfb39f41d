// The extension object the module registers: its interfaces, name and about box.
#include <gtest/gtest.h>

#include "FakeHostTable.h"
#include "frame/Desktop.h"
#include "frame/SVNExtension.h"
#include "frame/WideString.h"

namespace qp {
namespace {

TEST(Extension, AnswersItsFourInterfacesAndTheBasicOneFromEveryReference) {
  TRef<IExtension> Ext(new TSVNExtension());
  const TGUID Answered[] = {IInterface::IID, IExtension::IID, IRepositoryFactory::IID, IExtensionInit::IID,
                            IExtensionInfo::IID};
  for (const TGUID& From : Answered) {
    void* Ref = nullptr;
    ASSERT_EQ(Ext->QueryInterface(From, &Ref), S_OK);
    auto* Start = static_cast<IInterface*>(Ref);
    for (const TGUID& Iid : Answered) {
      void* P = nullptr;
      EXPECT_EQ(Start->QueryInterface(Iid, &P), S_OK);
      static_cast<IInterface*>(P)->Release();
    }
    void* P = nullptr;
    EXPECT_EQ(Start->QueryInterface(IAction::IID, &P), E_NOINTERFACE);
    EXPECT_EQ(Start->QueryInterface(IObserver::IID, &P), E_NOINTERFACE);
    Start->Release();
  }
}

TEST(Extension, NamesItselfQuillpostOnEveryCall) {
  TRef<IExtensionInfo> Info = QueryAs<IExtensionInfo>(TRef<IExtension>(new TSVNExtension()).Get());
  ASSERT_TRUE(Info);
  BSTR Name = nullptr;
  for (int i = 0; i < 3; ++i) {
    Info->GetName(&Name);  // replaces, and releases, what the variable held
    EXPECT_EQ(WideView(Name), u"Quillpost");
  }
  OleFreeString(Name);
}

TEST(Extension, AboutShowsTheInformationBoxWithoutOwner) {
  if (QP_WINDOWS) GTEST_SKIP() << "the real box is caught by the stand-in host's tests under Xvfb";
  frametest::ShownBoxes.clear();
  TRef<IExtensionInfo> Info = QueryAs<IExtensionInfo>(TRef<IExtension>(new TSVNExtension()).Get());
  Info->About();
  ASSERT_EQ(frametest::ShownBoxes.size(), 1u);
  const auto& Box = frametest::ShownBoxes[0];
  EXPECT_EQ(Box.Owner, nullptr);
  EXPECT_EQ(Box.Text, u"このブリッジはsvn.exeを間接的に呼んでいます.");
  EXPECT_EQ(Box.Caption, u"Quillpost");
  EXPECT_EQ(Box.Style, desktop::kIconInformation);
}

TEST(Extension, ReservedOperationsChangeNothing) {
  TRef<IExtension> Ext(new TSVNExtension());
  Ext->Reserved1(1, 2);
  Ext->Reserved2(3, 4);
  QueryAs<IExtensionInit>(Ext.Get())->Reserved(5, 6);
  void* P = nullptr;
  EXPECT_EQ(Ext->QueryInterface(IExtension::IID, &P), S_OK);
  EXPECT_EQ(static_cast<IInterface*>(P)->Release(), 1);
}

}  // namespace
}  // namespace qp
