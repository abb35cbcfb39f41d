// Logins against the real client and svnserve on 127.0.0.1 with a password
// database and anonymous access off. svn runs with a HOME of the test's own,
// through a wrapper on PATH that records every argument list.
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestSupport.h"
#include "RecordingSvn.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/WideString.h"
#include "conversation/SvnLogin.h"
#include "support/LoginPrompts.h"
#include "support/SvnRepo.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::OpenRepositoryUtf8;

const char16_t kPassword[] = u"p\u00e4ss-7Zq";
const char kPasswordUtf8[] = "p\xC3\xA4ss-7Zq";

using test::ReadAll;

class LoginRealSvn : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Repo = new qptest::TSvnRepo;
    Repo->WriteFile("dir/a.txt", "alpha\n");
    Repo->WriteFile("dir/sub/b.txt", "beta\n");
    Repo->Commit("fixture");
    Repo->RequireLogin("alice", kPasswordUtf8);
    Url = Repo->ServeUrl() + "/dir";
    // The same tree on a server whose root is closed to alice.
    ClosedRoot = new qptest::TSvnRepo;
    ClosedRoot->WriteFile("dir/a.txt", "alpha\n");
    ClosedRoot->WriteFile("dir/sub/b.txt", "beta\n");
    ClosedRoot->Commit("fixture");
    ClosedRoot->RequireLogin("alice", kPasswordUtf8, "[/]\n* =\n[/dir]\nalice = r\n");
    ClosedRootUrl = ClosedRoot->ServeUrl() + "/dir";
  }
  static void TearDownTestSuite() {
    delete Repo;
    delete ClosedRoot;
    Repo = ClosedRoot = nullptr;
  }
  void SetUp() override { ForgetLogins(); }
  void TearDown() override {
    ForgetLogins();
    // Every argument list of the test's runs, and every file svn left in its
    // HOME, is free of the password.
    const std::string Log = Svn.Runs();
    EXPECT_NE(Log.find("--password-from-stdin"), std::string::npos);
    EXPECT_EQ(Log.find(kPasswordUtf8), std::string::npos) << Log;
    EXPECT_TRUE(Svn.HomeLacks(kPasswordUtf8));
    EXPECT_GT(Svn.HomeFiles(), 0);  // svn made its configuration there
  }

  static qptest::TSvnRepo *Repo, *ClosedRoot;
  static std::string Url, ClosedRootUrl;
  test::TRecordingSvn Svn{Repo->Folder()};
  const fs::path& Home = Svn.Home;
  qptest::TLoginPrompts Prompts;
};
qptest::TSvnRepo* LoginRealSvn::Repo = nullptr;
qptest::TSvnRepo* LoginRealSvn::ClosedRoot = nullptr;
std::string LoginRealSvn::Url, LoginRealSvn::ClosedRootUrl;

TEST_F(LoginRealSvn, ARightLoginListsReadsAndCopies) {
  Prompts.Answer(u"alice", kPassword);
  TRef<IRepository> Repo = OpenRepositoryUtf8(Url);
  ASSERT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCount(), 2);
  EXPECT_EQ(Repo->GetCapabilities(), 5);  // the probe of the root logged in
  TFileItem Item = ItemNamed(u"a.txt");
  AnsiRef Content = nullptr;
  Repo->ReadContent(&Item, &Content);
  EXPECT_EQ(AnsiView(Content), "alpha\n");
  AnsiRelease(Content);
  const fs::path Copies = Home.parent_path() / ("copies-" + Home.filename().string());
  fs::create_directories(Copies);
  Repo->CopyFileTo(&Item, WideString(Copies.u16string()).Get());
  EXPECT_EQ(ReadAll(Copies / "a.txt"), "alpha\n");
  Repo->Refresh();
  EXPECT_TRUE(Repo->IsListed());
  ASSERT_EQ(Prompts.Prompts.size(), 1u);
  EXPECT_EQ(Prompts.Prompts[0].Server, Utf8ToWide(Url.substr(0, Url.rfind('/'))));
}

TEST_F(LoginRealSvn, AWrongOrMissingLoginFails) {
  const struct {
    const char* Name;
    int Wrong;
    std::size_t Prompts;
  } Cases[] = {{"wrong three times", 3, 3}, {"no answer", 0, 1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Prompts.Prompts.clear();
    for (int i = 0; i < C.Wrong; ++i) Prompts.Answer(u"alice", u"wrong");
    TRef<IRepository> Repo = OpenRepositoryUtf8(Url);
    EXPECT_FALSE(Repo->IsListed());
    EXPECT_EQ(Repo->GetCapabilities(), 1);
    EXPECT_EQ(Prompts.Prompts.size(), C.Prompts);
  }
}

// svnserve refuses a login it took, with the same error, where a path is
// closed to the user: the probe of a closed parent must not cost the listing
// its login, nor ask once the login is held.
TEST_F(LoginRealSvn, AParentClosedToTheUserStillLists) {
  Prompts.Answer(u"alice", kPassword);  // the probe's refusal asks once more: cancelled
  TRef<IRepository> Dir = OpenRepositoryUtf8(ClosedRootUrl);
  EXPECT_TRUE(Dir->IsListed());
  EXPECT_EQ(Dir->GetCapabilities(), 1);
  EXPECT_EQ(Prompts.Prompts.size(), 2u);
  TRef<IRepository> Sub = OpenRepositoryUtf8(ClosedRootUrl + "/sub");
  EXPECT_TRUE(Sub->IsListed());
  EXPECT_EQ(Sub->GetCapabilities(), 5);
  TRef<IRepository> Again = OpenRepositoryUtf8(ClosedRootUrl);
  EXPECT_TRUE(Again->IsListed());
  EXPECT_EQ(Again->GetCapabilities(), 1);
  EXPECT_EQ(Prompts.Prompts.size(), 2u);
}

}  // namespace
}  // namespace qp
