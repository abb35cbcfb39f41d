// The working-copy observer: which panes count as a working copy, and its cache.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "commands/EntryName.h"
#include "commands/SVNObserver.h"

namespace cmdtest {
namespace {

class ObserverTest : public ::testing::Test {
 protected:
  void SetUp() override { Host.Reset(); }
  qp::TRef<qp::TSVNObserver> Observer{new qp::TSVNObserver()};
};

struct TPaneCase {
  const char* Name;
  std::vector<std::u16string> Entries;
  bool WorkingCopy;
};

TEST_F(ObserverTest, AWorkingCopyListsAnEntryNamedDotSvn) {
  const TPaneCase Cases[] = {
      {"with .svn", {u"src", u"readme", u".svn"}, true},
      {".svn first", {u".svn", u"src"}, true},
      {"capitals", {u".SVN", u"src"}, false},
      {"longer name", {u".svn2", u"x.svn", u"svn"}, false},
      {"empty folder", {}, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    qp::TRef<qp::TSVNObserver> Fresh(new qp::TSVNObserver());
    Host.Show(new TFakeRepository(C.Entries));
    Fresh->Update();
    EXPECT_EQ(Fresh->WorkingCopy(), C.WorkingCopy);
  }
}

TEST_F(ObserverTest, APlainFileNamedDotSvnCountsLikeADirectory) {
  for (std::uint32_t Attributes : {0u, qp::kAttributeDirectory}) {
    auto* Repository = new TFakeRepository({u"a", u".svn"});
    Repository->Items[1].Attributes = Attributes;
    Repository->Items[1].Flags = Attributes ? qp::kFlagDirectory : 0;
    Host.Show(Repository);
    qp::TRef<qp::TSVNObserver> Fresh(new qp::TSVNObserver());
    Fresh->Update();
    EXPECT_TRUE(Fresh->WorkingCopy()) << "attributes " << Attributes;
  }
}

// The name is read up to its zero unit, whatever NameLength says.
TEST_F(ObserverTest, TheNameIsReadAsZeroTerminatedText) {
  qp::TFileItem Short = MakeItem(u".svn");
  Short.NameLength = 2;
  EXPECT_TRUE(qp::IsWorkingCopyMarker(Short));

  qp::TFileItem Tail = MakeItem(u".svn");
  Tail.Name[4] = u'x';  // what a longer earlier name left behind
  EXPECT_FALSE(qp::IsWorkingCopyMarker(Tail));

}

TEST_F(ObserverTest, SameRepositoryAndCountKeepTheFlagWithoutLooking) {
  auto* Repository = new TFakeRepository({u"src", u".svn"});
  Host.Show(Repository);
  Observer->Update();
  ASSERT_TRUE(Observer->WorkingCopy());

  // The entry named ".svn" replaced by another: same object, same count.
  Repository->Items[1] = MakeItem(u"other");
  const int Lookups = Repository->ItemLookups;
  Observer->Update();
  EXPECT_TRUE(Observer->WorkingCopy());
  EXPECT_EQ(Repository->ItemLookups, Lookups);

  // The count changes: scanned again.
  Repository->Items.push_back(MakeItem(u"third"));
  Observer->Update();
  EXPECT_FALSE(Observer->WorkingCopy());
}

TEST_F(ObserverTest, AnotherRepositoryWithTheSameCountIsScannedAgain) {
  auto* First = new TFakeRepository({u"src", u".svn"});
  qp::TRef<qp::IRepository> KeepFirst(First);  // so the second cannot reuse its address
  Host.Show(First);
  Observer->Update();
  ASSERT_TRUE(Observer->WorkingCopy());

  auto* Second = new TFakeRepository({u"src", u"lib"});
  Host.Show(Second);
  Observer->Update();
  EXPECT_FALSE(Observer->WorkingCopy());
  EXPECT_GT(Second->ItemLookups, 0);
}

TEST_F(ObserverTest, AThreadWithoutContextLeavesTheFlag) {
  Host.Show(new TFakeRepository({u".svn"}));
  Observer->Update();
  ASSERT_TRUE(Observer->WorkingCopy());

  Host.Show(new TFakeRepository({u"plain"}));
  Host.Thread = qp::TRef<qp::IInterface>(new TPlainObject());  // the pane goes with the old context
  Observer->Update();  // answers without raising
  EXPECT_TRUE(Observer->WorkingCopy());
}

TEST_F(ObserverTest, APaneWithoutRepositoryIsNoWorkingCopy) {
  Host.Show(new TFakeRepository({u".svn"}));
  Observer->Update();
  ASSERT_TRUE(Observer->WorkingCopy());
  Host.View->Repository.Reset();
  Observer->Update();
  EXPECT_FALSE(Observer->WorkingCopy());
}

}  // namespace
}  // namespace cmdtest
