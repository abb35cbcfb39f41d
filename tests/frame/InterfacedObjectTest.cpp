// The reference-counted base: its query-interface table and its lifetime.
#include <gtest/gtest.h>

#include "frame/InterfacedObject.h"

namespace qp {
namespace {

// Reports its own destruction through a flag the test owns, since the object cannot be asked once
// it is gone. The flag must outlive the probe.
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
  // Nobody holds the new object yet; the first TRef brings the count to one.
  EXPECT_EQ(Probe->RefCount(), 0);
  {
    TRef<IObserver> A(Probe);
    TRef<IRepositoryFactory> B = QueryAs<IRepositoryFactory>(A.Get());
    ASSERT_TRUE(B);
    // A and B each hold one reference to the same object, though they point to different
    // interfaces of it. Leaving the block drops 2 to 0.
    EXPECT_EQ(Probe->RefCount(), 2);
  }
  EXPECT_TRUE(Destroyed);
}

TEST(InterfacedObject, AnswersItsInterfacesAndTheBasicOneAndNothingElse) {
  bool Destroyed = false;
  // Declared after the flag, so it is released first and the destructor still has a live bool to
  // write to.
  TRef<IObserver> Probe(new TProbe(Destroyed));
  void* P = nullptr;
  EXPECT_EQ(Probe->QueryInterface(IInterface::IID, &P), S_OK);
  EXPECT_EQ(P, static_cast<IInterface*>(Probe.Get()));  // the first interface
  // A successful query hands out a counted reference; without this release the probe would never
  // be destroyed.
  static_cast<IInterface*>(P)->Release();
  EXPECT_EQ(Probe->QueryInterface(IRepositoryFactory::IID, &P), S_OK);
  static_cast<IInterface*>(P)->Release();

  const TGUID Refused[] = {IAction::IID, IRepository::IID, IRepository::IID2, IExtension::IID};
  for (const TGUID& Iid : Refused) {
    // Starts as a non-null address, so the check below proves that a refusal clears the pointer.
    P = &Destroyed;
    EXPECT_EQ(Probe->QueryInterface(Iid, &P), E_NOINTERFACE);
    EXPECT_EQ(P, nullptr);
  }
  EXPECT_THROW(Convert<IAction>(Probe.Get()), EIntfCastError);
}

// Each field and each of the eight bytes, against the identifier written out by hand.
TEST(InterfaceIds, ParseEveryFieldAndByteOfTheBracedText) {
  // The first three groups are numbers, the last two single bytes in written order: BF77 becomes
  // 0xBF, 0x77.
  constexpr TGUID Observer{0xD979EA03u, 0xB050, 0x4201, {0xBF, 0x77, 0x02, 0x87, 0xF9, 0x34, 0x07, 0x51}};
  static_assert(ParseGuid("{D979EA03-B050-4201-BF77-0287F9340751}") == Observer, "upper-case digits");
  static_assert(ParseGuid("{d979ea03-b050-4201-bf77-0287f9340751}") == Observer, "lower-case digits");
  EXPECT_TRUE(IObserver::IID == Observer);
  constexpr TGUID Basic{0x00000000u, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  EXPECT_TRUE(IInterface::IID == Basic);
  // One byte apart is another identifier.
  constexpr TGUID LastByteOff{0xD979EA03u, 0xB050, 0x4201, {0xBF, 0x77, 0x02, 0x87, 0xF9, 0x34, 0x07, 0x50}};
  EXPECT_FALSE(IObserver::IID == LastByteOff);
  EXPECT_FALSE(IRepository::IID == IRepository::IID2);
}

}  // namespace
}  // namespace qp
