// The reference-counted base: its query-interface table and its lifetime.
#include <gtest/gtest.h>

#include "frame/InterfacedObject.h"

namespace qp {
namespace {

class TProbe final : public TInterfacedObject<IObserver, IRepositoryFactory> {
 public:
  explicit TProbe(bool& Destroyed) : FDestroyed(Destroyed) {}
  ~TProbe() override { FDestroyed = true; }
  void QP_STDCALL Update() override {}
  void QP_STDCALL CreateRepository(const TPath*, IRepository**) override {}

 private:
  bool& FDestroyed;
};

TEST(InterfacedObject, StartsAtZeroAndTheLastReleaseDestroysIt) {
  bool Destroyed = false;
  auto* Probe = new TProbe(Destroyed);
  EXPECT_EQ(Probe->RefCount(), 0);
  {
    TRef<IObserver> A(Probe);
    TRef<IRepositoryFactory> B = QueryAs<IRepositoryFactory>(A.Get());
    ASSERT_TRUE(B);
    EXPECT_EQ(Probe->RefCount(), 2);
  }
  EXPECT_TRUE(Destroyed);
}

TEST(InterfacedObject, AnswersItsInterfacesAndTheBasicOneAndNothingElse) {
  bool Destroyed = false;
  TRef<IObserver> Probe(new TProbe(Destroyed));
  void* P = nullptr;
  EXPECT_EQ(Probe->QueryInterface(IInterface::IID, &P), S_OK);
  EXPECT_EQ(P, static_cast<IInterface*>(Probe.Get()));  // the first interface
  static_cast<IInterface*>(P)->Release();
  EXPECT_EQ(Probe->QueryInterface(IRepositoryFactory::IID, &P), S_OK);
  static_cast<IInterface*>(P)->Release();

  const TGUID Refused[] = {IAction::IID, IRepository::IID, IRepository::IID2, IExtension::IID};
  for (const TGUID& Iid : Refused) {
    P = &Destroyed;
    EXPECT_EQ(Probe->QueryInterface(Iid, &P), E_NOINTERFACE);
    EXPECT_EQ(P, nullptr);
  }
  EXPECT_THROW(Convert<IAction>(Probe.Get()), EIntfCastError);
}

TEST(InterfaceIds, AreParsedFromTheirBracedText) {
  constexpr TGUID G = ParseGuid("{D979EA03-B050-4201-BF77-0287F9340751}");
  static_assert(G.D1 == 0xD979EA03u && G.D2 == 0xB050 && G.D3 == 0x4201, "fields");
  static_assert(G.D4[0] == 0xBF && G.D4[7] == 0x51, "bytes");
  EXPECT_TRUE(G == IObserver::IID);
  EXPECT_FALSE(IRepository::IID == IRepository::IID2);
}

}  // namespace
}  // namespace qp
