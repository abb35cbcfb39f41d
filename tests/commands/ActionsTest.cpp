// Initialisation and the IAction face of the commands: the seven, then the
// four prompt lines added after them.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "frame/AnsiString.h"
#include "frame/ExtensionParts.h"
#include "frame/SVNExtension.h"
#include "frame/WideString.h"

namespace cmdtest {
namespace {

struct TCommandText {
  const char* Identifier;
  const char16_t* Caption;
  const char16_t* Description;
};

// In registration order.
const TCommandText kCommands[] = {
    {"SVNToRepository", u"リポジトリへ移動", u"Subversionリポジトリへ移動します"},
    {"SVNRepositoryInfo", u"情報...", u"リポジトリの情報を表示します"},
    {"SVNCommit", u"コミット...", u"作業をコミットします"},
    {"SVNDiff", u"差分...", u"作業の差分を表示します"},
    {"SVNAdd", u"追加...", u"ファイルの追加を予約します"},
    {"SVNMove", u"移動...", u"移動やリネームを行います"},
    {"SVNDelete", u"削除...", u"作業ファイルの削除とリポジトリからの削除予約を行います"},
    {"SVNUpdate", u"更新...", u"作業コピーをリポジトリの最新の状態に更新します"},
    {"SVNRevert", u"元に戻す...", u"作業ファイルの変更を取り消して元に戻します"},
    {"SVNLog", u"ログ...", u"変更の履歴 (ログ) を表示します"},
    {"SVNStatus", u"状態...", u"作業ファイルの状態を表示します"},
};

std::string IdentifierOf(qp::IAction& Action) {
  qp::AnsiRef Text = nullptr;
  Action.GetIdentifier(&Text);
  qp::AnsiString Owned = qp::AnsiString::Adopt(Text);
  return std::string(Owned.View());
}

std::u16string CaptionOf(qp::IAction& Action) {
  qp::BSTR Text = nullptr;
  Action.GetCaption(&Text);
  return std::u16string(qp::WideString::Adopt(Text).View());
}

std::u16string DescriptionOf(qp::IAction& Action) {
  qp::BSTR Text = nullptr;
  Action.GetDescription(&Text);
  return std::u16string(qp::WideString::Adopt(Text).View());
}

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Host.Reset(); }
  qp::TRef<TFakeServices> Services{new TFakeServices()};
  void Initialize() { qp::InitializeCommands(static_cast<qp::IObserverRegistry*>(Services.Get())); }
};

TEST_F(ActionsTest, RegistersOneObserverThenTheCommandsInOrder) {
  Initialize();
  EXPECT_EQ(Services->Order, "o" + std::string(std::size(kCommands), 'a'));
  ASSERT_EQ(Services->Actions.size(), std::size(kCommands));
  for (std::size_t I = 0; I < std::size(kCommands); ++I) {
    qp::IAction& Action = *Services->Actions[I].Get();
    SCOPED_TRACE(kCommands[I].Identifier);
    EXPECT_EQ(IdentifierOf(Action), kCommands[I].Identifier);
    const std::u16string Caption = CaptionOf(Action);
    EXPECT_EQ(Caption, kCommands[I].Caption);
    // The caption ends in three full stops, never in an ellipsis character.
    EXPECT_EQ(Caption.find(u'\u2026'), std::u16string::npos);
    EXPECT_EQ(DescriptionOf(Action), kCommands[I].Description);
    // Constant texts: a second call gives the same, replacing what the
    // variable held.
    EXPECT_EQ(IdentifierOf(Action), kCommands[I].Identifier);
    EXPECT_EQ(Action.GetExtraValue(), 0);
    qp::TRef<qp::IInterface> Extra(new TPlainObject());
    qp::IInterface* Slot = Extra.Detach();
    Action.GetExtraObject(&Slot);
    EXPECT_EQ(Slot, nullptr);
  }
}

TEST_F(ActionsTest, TwoInitialisationsRegisterTwiceOver) {
  Initialize();
  Initialize();
  const std::string Once = "o" + std::string(std::size(kCommands), 'a');
  EXPECT_EQ(Services->Order, Once + Once);
  EXPECT_EQ(Services->Observers.size(), 2u);
  EXPECT_EQ(Services->Actions.size(), 2 * std::size(kCommands));
}

TEST_F(ActionsTest, CommandsAreDisabledBeforeTheFirstUpdateAndFollowTheObserver) {
  Initialize();
  for (auto& A : Services->Actions) EXPECT_FALSE(A->GetEnabled());

  Host.Show(new TFakeRepository({u"src", u"readme", u".svn"}));
  Services->Observers[0]->Update();
  for (auto& A : Services->Actions) EXPECT_TRUE(A->GetEnabled());

  Host.Show(new TFakeRepository({u"src"}));
  Services->Observers[0]->Update();
  for (auto& A : Services->Actions) EXPECT_FALSE(A->GetEnabled());
}

// Services that answer only the observer registry: the observer stays
// registered, no command is, and no error reaches the host.
class TObserverRegistryOnly : public qp::TInterfacedObject<qp::IObserverRegistry> {
 public:
  std::vector<qp::TRef<qp::IObserver>> Observers;
  std::int32_t QP_STDCALL RegisterObserver(qp::IObserver* Observer) override {
    Observers.emplace_back(Observer);
    return 0;
  }
};

TEST_F(ActionsTest, MissingRegistriesRegisterWhatCameBefore) {
  qp::TRef<qp::IExtensionInit> Extension(new qp::TSVNExtension());

  qp::TRef<TObserverRegistryOnly> OnlyObservers(new TObserverRegistryOnly());
  Extension->Initialize(static_cast<qp::IObserverRegistry*>(OnlyObservers.Get()));
  EXPECT_EQ(OnlyObservers->Observers.size(), 1u);

  // Neither registry: nothing registers, no error reaches the caller, and the
  // services object is not kept. (That the observer made goes again is the
  // sanitizer build's leak check: an observer left behind fails this test there.)
  qp::TRef<TPlainObject> Neither(new TPlainObject());
  Extension->Initialize(static_cast<qp::IObserver*>(Neither.Get()));
  EXPECT_EQ(Neither->RefCount(), 1);
}

}  // namespace
}  // namespace cmdtest
