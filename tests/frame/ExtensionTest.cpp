// The extension object the module registers: its interfaces, name and about box.
#include <gtest/gtest.h>

#include "frame/SVNExtension.h"
#include "frame/WideString.h"

namespace qp {
namespace {

TEST(Extension, AnswersItsFourInterfacesAndTheBasicOneFromEveryReference) {
  TRef<IExtension> Ext(new TSVNExtension());
  const TGUID Answered[] = {IInterface::IID, IExtension::IID, IRepositoryFactory::IID, IExtensionInit::IID,
                            IExtensionInfo::IID};
  // Other interfaces, and an identifier one bit from the extension's own.
  const TGUID Refused[] = {IRepository::IID, IAction::IID, IObserver::IID, IExtensionHost::IID,
                           ParseGuid("{06A37D72-465C-4FCE-8767-9A720B986A0C}")};
  for (const TGUID& From : Answered) {
    void* Ref = nullptr;
    ASSERT_EQ(Ext->QueryInterface(From, &Ref), S_OK);
    auto* Start = static_cast<IInterface*>(Ref);
    for (const TGUID& Iid : Answered) {
      void* P = nullptr;
      EXPECT_EQ(Start->QueryInterface(Iid, &P), S_OK);
      static_cast<IInterface*>(P)->Release();
    }
    // Every answer leads back to the same object.
    void* Again = nullptr;
    ASSERT_EQ(Start->QueryInterface(IExtension::IID, &Again), S_OK);
    EXPECT_EQ(Again, static_cast<void*>(Ext.Get()));
    static_cast<IInterface*>(Again)->Release();
    for (const TGUID& Iid : Refused) {
      void* P = reinterpret_cast<void*>(1);
      EXPECT_EQ(Start->QueryInterface(Iid, &P), E_NOINTERFACE);
      EXPECT_EQ(P, nullptr);
    }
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
