// The go-to-repository command, with a stand-in svn and with the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "FakeHost.h"
#include "DoubleScenario.h"
#include "SvnTree.h"
#include "commands/SVNObserver.h"
#include "commands/ToRepositoryAction.h"
#include "frame/CodePage.h"

namespace cmdtest {
namespace {

class ToRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { Host.Reset(); }
  bool Execute(const std::string& Folder) {
    Host.Show(new TFakeRepository({}, qp::Utf8ToWide(Folder)));
    qp::TRef<qp::IAction> Action(new qp::TSVNToRepositoryAction(Observer.Get()));
    return Action->Execute();
  }
  // The path of the one repository the pane was handed.
  qp::TOwnedPath OpenedPath() {
    qp::TOwnedPath Path;
    if (Host.View->Opened.size() == 1) Host.View->Opened[0]->GetPath(&Path.Get());
    return Path;
  }
  qp::TRef<qp::TSVNObserver> Observer{new qp::TSVNObserver()};
};

struct TInfoCase {
  const char* Name;
  std::string Output;
  std::string ErrorOutput;
  int ExitCode;
  const char16_t* Url;  // null: nothing opens and the answer is false
  int ListCode = 0;     // how the listing of the URL ends
};

TEST_F(ToRepositoryTest, OpensTheUrlThatInfoReports) {
  const TInfoCase Cases[] = {
      {"the client's XML", qptest::XmlInfo("dir", "svn://server/repo/trunk"), "", 0, u"svn://server/repo/trunk"},
      {"warnings with exit code 0", qptest::XmlInfo("dir", "svn://h/r"), "svn: warning: W155010\n", 0, u"svn://h/r"},
      {"not a working copy", "", "svn: E155007: not a working copy\n", 1, nullptr},
      {"no URL", "<?xml version=\"1.0\"?>\n<info>\n<entry kind=\"dir\"></entry>\n</info>\n", "", 0, nullptr},
      {"cut short", qptest::XmlInfo("dir", "svn://h/r").substr(0, 70), "", 0, nullptr},
      // The server is down or the repository gone: the pane stays.
      {"a URL that does not list", qptest::XmlInfo("dir", "svn://h/r/gone"), "", 0, nullptr, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host.Reset();
    qptest::TSvnDouble Svn;
    Svn.Scenario(DoubleCase("info --xml", C.Output, C.ExitCode, C.ErrorOutput) +
                 DoubleCase("ls --xml", qptest::XmlListing(".", {}), C.ListCode,
                            C.ListCode ? "svn: E170013: Unable to connect to a repository\n" : "") +
                 DoubleCase("ls", "", C.ListCode));
    EXPECT_EQ(Execute("/tmp"), C.Url != nullptr);
    if (!C.Url) {
      EXPECT_TRUE(Host.View->Opened.empty());
      const std::vector<std::string> Lines = Svn.CallLines();
      EXPECT_EQ(Lines.front(), "info --xml");
      // Only a URL that was reported is tried.
      EXPECT_EQ(Lines.back(), C.ListCode ? "ls --xml svn://h/r/gone@" : "info --xml");
      continue;
    }
    ASSERT_EQ(Host.View->Opened.size(), 1u);
    const qp::TOwnedPath Path = OpenedPath();
    EXPECT_EQ(Path.VirtualPath(), C.Url);
    EXPECT_EQ(Path.Get().Provider, qp::ProviderTag);
    EXPECT_TRUE(Path.Directory().empty());
    EXPECT_EQ(Path.Get().ItemIdList, nullptr);
    // The pane now shows the new repository.
    EXPECT_EQ(Host.View->Repository.Get(), Host.View->Opened[0].Get());
    // The info run first, in the pane's folder; the new repository's own runs follow.
    const std::vector<qptest::TSvnCall> Calls = Svn.Calls();
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls[0].Args, (std::vector<std::string>{"info", "--xml"}));
    EXPECT_EQ(Calls[0].Folder, "/tmp");
  }
}

// A real working copy: the pane browses its repository URL and lists its
// entries, under several locales and translations of the client.
TEST_F(ToRepositoryTest, OpensTheRepositoryOfARealWorkingCopy) {
  TSvnTree Tree;
  Tree.Write("readme.txt", "hello\n");
  Tree.Write("src/main.c", "int main() { return 0; }\n");
  Tree.Commit();

  // Also translated: the text form's URL line reads "URL :" in French and
  // "Nettadresse:" in Norwegian; the XML form is the same for all.
  const struct {
    const char* Locale;
    const char* Language;
  } Clients[] = {{"C.UTF-8", ""}, {"C", ""}, {"C.UTF-8", "de"}, {"C.UTF-8", "fr"}, {"C.UTF-8", "nb"}};
  const char* Saved = getenv("LC_ALL");
  const std::string SavedLocale = Saved ? Saved : "";
  for (const auto& Client : Clients) {
    SCOPED_TRACE(std::string(Client.Locale) + " " + Client.Language);
    Host.Reset();
    setenv("LC_ALL", Client.Locale, 1);  // for the svn runs
    setenv("LANGUAGE", Client.Language, 1);
    ASSERT_TRUE(Execute(Tree.WorkingCopy()));
    ASSERT_EQ(Host.View->Opened.size(), 1u);
    qp::IRepository& Opened = *Host.View->Opened[0].Get();
    EXPECT_EQ(qp::WideToUtf8(OpenedPath().VirtualPath()), Tree.Url());
    EXPECT_TRUE(Opened.IsListed());
    std::vector<std::u16string> Names;
    for (std::int32_t I = 0; I < Opened.GetCount(); ++I) {
      const qp::TFileItem* Item = Opened.GetItem(I);
      Names.emplace_back(Item->Name, std::size_t(Item->NameLength));
    }
    EXPECT_EQ(Names, (std::vector<std::u16string>{u"readme.txt", u"src"}));
  }
  setenv("LC_ALL", SavedLocale.c_str(), 1);
  unsetenv("LANGUAGE");
}

// svn writes a URL escaped. The pane shows the characters of a working copy
// of "資料" while the escapes of "%" and the blank stay, and the listing's
// command lines give svn back exactly the URL it wrote.
TEST_F(ToRepositoryTest, ShowsTheUrlAsPeopleReadItAndListsItExactly) {
  TSvnTree Tree;
  Tree.Write("資料 100%/a.txt", "a\n");
  Tree.Write("資料 100/b.txt", "b\n");
  Tree.Commit();

  ASSERT_TRUE(Execute(Tree.WorkingCopy() + "/資料 100%"));
  ASSERT_EQ(Host.View->Opened.size(), 1u);
  EXPECT_EQ(OpenedPath().VirtualPath(), qp::Utf8ToWide(Tree.Url()) + u"/資料%20100%25");
  qp::IRepository& Opened = *Host.View->Opened[0].Get();
  ASSERT_TRUE(Opened.IsListed());
  ASSERT_EQ(Opened.GetCount(), 1);
  const qp::TFileItem* Item = Opened.GetItem(0);
  EXPECT_EQ(std::u16string(Item->Name, std::size_t(Item->NameLength)), u"a.txt");
}

// Every URL reaches svn in ASCII, whatever the code page reads it as.
TEST_F(ToRepositoryTest, PutsEveryUrlOnTheCommandLineInAscii) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(DoubleCase("info --xml", qptest::XmlInfo("dir", "svn://h/r/caf%C3%A9/%E8%B3%87%E6%96%99"), 0, "") +
               DoubleCase("ls --xml", qptest::XmlListing(".", {})) + DoubleCase("ls", ""));
  ASSERT_TRUE(Execute("/tmp"));
  EXPECT_EQ(OpenedPath().VirtualPath(), u"svn://h/r/café/資料");
  const std::vector<qptest::TSvnCall> Calls = Svn.Calls();
  ASSERT_GE(Calls.size(), 2u);
  bool Listed = false;
  for (std::size_t I = 1; I < Calls.size(); ++I) {
    for (const std::string& Arg : Calls[I].Args)
      for (unsigned char c : Arg) EXPECT_LT(c, 0x80) << Arg;
    Listed = Listed || Calls[I].Args.back() == "svn://h/r/caf%C3%A9/%E8%B3%87%E6%96%99@";
  }
  EXPECT_TRUE(Listed) << Svn.CallLines().back();
}

}  // namespace
}  // namespace cmdtest
