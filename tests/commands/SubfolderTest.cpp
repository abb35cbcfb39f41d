// Subfolders of a real working copy: the client keeps one ".svn" folder, at
// the top, and the commands work from every folder below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeHost.h"
#include "SvnTree.h"
#include "commands/NumberFormat.h"
#include "commands/RepositoryInfoAction.h"
#include "commands/SVNObserver.h"
#include "commands/ToRepositoryAction.h"
#include "frame/CodePage.h"

namespace cmdtest {
namespace {

namespace fs = std::filesystem;

class SubfolderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Tree = new TSvnTree;
    Tree->Write("top.txt", "top\n");
    Tree->Write("sub/a.txt", "aaaa\n");
    Tree->Write("sub/deeper/b.txt", "bb\n");
    Tree->Write("sub/deeper/c.txt", "c\n");
    Tree->Write("at@repo/d.txt", "d\n");  // the client would read "@repo" as a revision
    Tree->Commit();
  }
  static void TearDownTestSuite() {
    delete Tree;
    Tree = nullptr;
  }
  void SetUp() override {
    Host.Reset();
    qp::PrepareNumberFormat();
  }
  // The pane shows a host folder that lists Entries.
  TFakeRepository* Show(const std::string& Folder, std::vector<std::u16string> Entries = {}) {
    auto* Repository = new TFakeRepository(std::move(Entries), qp::Utf8ToWide(Folder));
    Host.Show(Repository);
    return Repository;
  }
  bool WorkingCopyAfterUpdate() {
    // A new observer has no earlier answer to keep, so each case is judged from the current pane
    // alone.
    qp::TRef<qp::TSVNObserver> Fresh(new qp::TSVNObserver());
    Fresh->Update();
    return Fresh->WorkingCopy();
  }
  static std::string In(const std::string& Relative) { return Tree->WorkingCopy() + "/" + Relative; }

  static TSvnTree* Tree;
};
TSvnTree* SubfolderTest::Tree = nullptr;

TEST_F(SubfolderTest, AFolderBelowTheTopOfAWorkingCopyIsOne) {
  // The panes list no .svn entry, so a yes can come only from the disk. Here .svn is a plain file,
  // which makes neither its folder nor inner below it a working copy.
  const fs::path Outside = fs::path(Tree->WorkingCopy()).parent_path() / "outside";
  fs::create_directories(Outside / "inner");
  std::ofstream(Outside / ".svn") << "a file, not the client's folder";
  const struct {
    std::string Folder;
    bool WorkingCopy;
  } Cases[] = {
      {Tree->WorkingCopy(), true},     {In("sub"), true},
      {In("sub/deeper"), true},        {In("sub/deeper/"), true},
      {Outside.string(), false},       {(Outside / "inner").string(), false},
      {"/", false},                    {"", false},
  };
  for (const auto& C : Cases) {
    Show(C.Folder, {u"a.txt", u"deeper"});
    EXPECT_EQ(WorkingCopyAfterUpdate(), C.WorkingCopy) << "'" << C.Folder << "'";
  }
}

TEST_F(SubfolderTest, OneOfOurOwnRepositoriesIsNeverAWorkingCopy) {
  // The real folder would qualify by its path and by its listed .svn, the empty path by the listed
  // entry alone. The provider tag must outweigh both.
  for (const std::string& Folder : {Tree->WorkingCopy(), std::string()}) {
    TFakeRepository* Ours = Show(Folder, {u"src", u".svn"});
    Ours->Path.Get().Provider = qp::ProviderTag;
    EXPECT_FALSE(WorkingCopyAfterUpdate()) << Folder;
  }
}

// The disk is looked at only when the pane changed: with the same repository
// object and count, an Update leaves the answer as it was.
TEST_F(SubfolderTest, AnUnchangedPaneTouchesNoDisk) {
  // A separate repository, because its .svn is moved away below and the other tests need theirs in
  // place. The folder sub is never added to svn; lying under the top is enough.
  qptest::TSvnRepo Scratch;
  const std::string Top = Scratch.WorkingCopy();
  fs::create_directories(Top + "/sub");
  Show(Top + "/sub", {u"x"});
  qp::TRef<qp::TSVNObserver> Observer(new qp::TSVNObserver());
  Observer->Update();
  ASSERT_TRUE(Observer->WorkingCopy());
  // From here on the disk says no, so a yes after the next Update can only be the kept answer.
  fs::rename(Top + "/.svn", Top + "/.svn-away");
  Observer->Update();
  EXPECT_TRUE(Observer->WorkingCopy());
  Show(Top + "/sub", {u"x"});  // another repository object: looked at afresh
  Observer->Update();
  EXPECT_FALSE(Observer->WorkingCopy());
  fs::rename(Top + "/.svn-away", Top + "/.svn");
}

TEST_F(SubfolderTest, GoesToTheRepositoryFolderOfTheSubfolder) {
  const struct {
    std::string Folder;
    std::vector<std::u16string> Names;
  } Cases[] = {
      {"sub/deeper", {u"b.txt", u"c.txt"}},
      {"at@repo", {u"d.txt"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Folder);
    Host.Reset();
    // The pane lists nothing, so the names checked below come from the repository the action
    // opens. The observer is never updated: Execute works without an Update before it.
    Show(In(C.Folder));
    qp::TRef<qp::TSVNObserver> Observer(new qp::TSVNObserver());
    qp::TRef<qp::IAction> Action(new qp::TSVNToRepositoryAction(Observer.Get()));
    ASSERT_TRUE(Action->Execute());
    ASSERT_EQ(Host.View->Opened.size(), 1u);
    qp::IRepository& Opened = *Host.View->Opened[0].Get();
    qp::TOwnedPath Path;
    Opened.GetPath(&Path.Get());
    // The path carries the folder name as it is: at@repo gets no extra @ and no escapes.
    EXPECT_EQ(qp::WideToUtf8(Path.VirtualPath()), Tree->Url() + "/" + C.Folder);
    ASSERT_TRUE(Opened.IsListed());
    std::vector<std::u16string> Names;
    for (std::int32_t I = 0; I < Opened.GetCount(); ++I)
      Names.emplace_back(Opened.GetItem(I)->Name, std::size_t(Opened.GetItem(I)->NameLength));
    EXPECT_EQ(Names, C.Names);
    EXPECT_EQ(Opened.GetCapabilities(), 5);
  }
}

TEST_F(SubfolderTest, CountsTheTreeBelowTheSubfolder) {
  // Below sub are 3 files and 1 directory, with 5 + 3 + 2 = 10 bytes; below sub/deeper are 2 files
  // and no directory, with 5 bytes. The folder itself is not counted.
  for (const std::string& Folder : {In("sub"), In("sub/deeper")}) {
    Host.Reset();
    Show(Folder);
    qp::TRef<qp::TSVNObserver> Observer(new qp::TSVNObserver());
    qp::TRef<qp::IAction> Action(new qp::TSVNRepositoryInfoAction(Observer.Get()));
    ASSERT_TRUE(Action->Execute()) << Folder;
    ASSERT_EQ(Host.Boxes.size(), 1u);
    const std::string Text = Utf8(Host.Boxes[0].Text);
    EXPECT_NE(Text.find("URL: " + Tree->Url() + Folder.substr(Tree->WorkingCopy().size())), std::string::npos)
        << Text;
    const TXmlFigures Xml = XmlFigures(Folder);
    // Plain to_string matches the box only while the total stays below 1000, since the box groups
    // thousands with commas.
    const std::string Figures = "Files: " + std::to_string(Xml.Files) + "\r\nDirectories: " +
                                std::to_string(Xml.Directories) + "\r\nTotal Size: " + std::to_string(Xml.TotalSize) +
                                "\r\n";
    EXPECT_EQ(Text.substr(Text.size() - Figures.size()), Figures) << Folder;
  }
}

}  // namespace
}  // namespace cmdtest
