// The host's own repository for local folders, and the pane over it.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "host/core/FileView.h"
#include "host/core/HostHeap.h"
#include "host/core/LocalRepository.h"
#include "host/core/PathRecord.h"
#include "HostTestSupport.h"

namespace {

using namespace qp;
using namespace qp::host;

class LocalFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHostHeap();
    Dir.Write("b.txt", "bee");
    Dir.Write("a.txt", "ay");
    Dir.Write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");  // 日本.txt
    Dir.MakeDir("zdir");
    Dir.MakeDir(".svn");
    Repo = TRef<IRepository>(new TLocalRepository(Dir.Utf8()));
  }

  std::vector<std::string> Names() {
    std::vector<std::string> N;
    for (std::int32_t i = 0; i < Repo->GetCount(); ++i) N.push_back(WideToUtf8(EntryName(*Repo->GetItem(i))));
    return N;
  }

  hosttest::TTempFolder Dir;
  TRef<IRepository> Repo;
};

TEST_F(LocalFolder, ListsFoldersFirstThenFilesByName) {
  EXPECT_EQ(Names(), (std::vector<std::string>{".svn", "zdir", "a.txt", "b.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt"}));
  EXPECT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetItem(5), nullptr);
  EXPECT_EQ(Repo->GetItem(-1), nullptr);
}

TEST_F(LocalFolder, EntriesAreFilledLikeTheHostsRecords) {
  const TFileItem& Svn = *Repo->GetItem(0);
  // Zero-terminated, so a reader that stops at the terminator finds ".svn".
  EXPECT_EQ(std::u16string(Svn.Name), u".svn");
  EXPECT_EQ(Svn.Flags, kFlagDirectory);
  EXPECT_EQ(Svn.Attributes, kAttributeDirectory);
  const TFileItem& A = *Repo->GetItem(2);
  EXPECT_EQ(A.NameLength, 5);
  EXPECT_EQ(A.Size, 2);
  EXPECT_EQ(A.Flags, 0);
  EXPECT_EQ(A.Attributes, 0u);
  EXPECT_EQ(A.AltNameLength, A.NameLength);
  EXPECT_EQ(std::memcmp(A.AltName, A.Name, sizeof A.Name), 0);
  EXPECT_NE(A.LastWriteTime.High, 0u);  // some time after 1601
}

TEST_F(LocalFolder, HandsOutThePathsOfTheFolderItsChildAndItsParent) {
  THostPath Own, Child, Parent;
  Repo->GetPath(&Own.Path);
  EXPECT_EQ(WideToUtf8(WideView(Own.Path.Directory)), Dir.Utf8());
  EXPECT_EQ(Own.Path.Provider, nullptr);
  Repo->GetChildPath(Repo->GetItem(1), &Child.Path);
  EXPECT_EQ(WideToUtf8(WideView(Child.Path.Directory)), hosttest::TTempFolder::Utf8Of(Dir.Child("zdir")));
  Repo->GetParentPath(&Parent.Path);
  EXPECT_EQ(WideToUtf8(WideView(Parent.Path.Directory)), hosttest::TTempFolder::Utf8Of(Dir.Path().parent_path()));
  // An entry that is not one of this listing's names nothing.
  TFileItem Stray{};
  THostPath None;
  Repo->GetChildPath(&Stray, &None.Path);
  EXPECT_EQ(None.Path.Directory, nullptr);
}

TEST_F(LocalFolder, ReadsAndCopiesFiles) {
  AnsiRef Bytes = nullptr;
  Repo->ReadContent(Repo->GetItem(3), &Bytes);
  EXPECT_EQ(AnsiString::Adopt(Bytes).View(), "bee");
  hosttest::TTempFolder Target;
  WideString Folder(Utf8ToWide(Target.Utf8()));
  Repo->CopyFileTo(Repo->GetItem(4), Folder.Get());
  EXPECT_EQ(Target.Read("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "nihon");
  // A folder is not copied, and neither is anything into a missing folder.
  Repo->CopyFileTo(Repo->GetItem(1), Folder.Get());
  WideString Missing(Utf8ToWide(hosttest::TTempFolder::Utf8Of(Target.Child("missing"))));
  Repo->CopyFileTo(Repo->GetItem(3), Missing.Get());
  EXPECT_FALSE(std::filesystem::exists(Target.Child("zdir")));
  EXPECT_FALSE(std::filesystem::exists(Target.Child("missing")));
}

TEST_F(LocalFolder, RefreshRelistsAndTellsTheObserversOnce) {
  // It reads an entry through an address taken before the refresh: the old
  // entries stay in place until every observer has been told.
  struct TCounter final : TInterfacedObject<IObserver> {
    int Calls = 0;
    const TFileItem* Old = nullptr;
    std::u16string OldName;
    void QP_STDCALL Update() override {
      ++Calls;
      if (Old) OldName = EntryName(*Old);
    }
  };
  TRef<TCounter> Counter(new TCounter());
  Counter->Old = Repo->GetItem(2);
  Repo->AddObserver(Counter.Get());
  Repo->AddObserver(Counter.Get());
  Repo->RemoveObserver(Counter.Get());  // one registration goes
  EXPECT_TRUE(Repo->HasObservers());
  Dir.Write("c.txt", "");
  Repo->Refresh();
  EXPECT_EQ(Counter->Calls, 1);
  EXPECT_EQ(Counter->OldName, u"a.txt");
  EXPECT_EQ(Repo->GetCount(), 6);
  Repo->RemoveObserver(Counter.Get());
  EXPECT_FALSE(Repo->HasObservers());
  EXPECT_EQ(Counter->RefCount(), 1);  // only ours is left
}

TEST_F(LocalFolder, AMissingFolderIsAnUnlistedEmptyRepository) {
  TRef<IRepository> Gone(new TLocalRepository(hosttest::TTempFolder::Utf8Of(Dir.Child("nothing-here"))));
  EXPECT_FALSE(Gone->IsListed());
  EXPECT_EQ(Gone->GetCount(), 0);
}

TEST_F(LocalFolder, PaneKeepsSelectionAndFocusByName) {
  TRef<TFileView> Pane(new TFileView());
  Pane->Show(Repo.Get());
  Pane->Select({u"a.txt", u"zdir"});
  Pane->Focus(u"b.txt");
  EXPECT_EQ(Pane->GetSelectedCount(), 2);
  EXPECT_TRUE(Pane->IsSelected(1));
  EXPECT_TRUE(Pane->IsSelected(2));
  EXPECT_FALSE(Pane->IsSelected(3));
  EXPECT_FALSE(Pane->IsSelected(99));
  ASSERT_NE(Pane->GetFocusedItem(), nullptr);
  EXPECT_EQ(EntryName(*Pane->GetFocusedItem()), u"b.txt");
  // After a refresh that moves entries, the same names stay selected.
  Dir.Write("0first.txt", "");
  Repo->Refresh();
  EXPECT_TRUE(Pane->IsSelected(3));  // a.txt moved down by one
  EXPECT_EQ(Pane->GetSelectedCount(), 2);
  // Showing another repository clears both.
  Pane->OpenRepository(TRef<IRepository>(new TLocalRepository(Dir.Utf8())).Get());
  EXPECT_EQ(Pane->GetSelectedCount(), 0);
  EXPECT_EQ(Pane->GetFocusedItem(), nullptr);
  TRef<IRepository> Shown;
  Pane->GetRepository(Shown.Put());
  EXPECT_NE(Shown.Get(), Repo.Get());
}

}  // namespace
