// The statistics command on a working copy of a served repository that wants
// a login: "svn info" reads the working copy alone, the recursive listing
// reaches the server and takes part in the login.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "FakeHost.h"
#include "commands/NumberFormat.h"
#include "commands/RepositoryInfoAction.h"
#include "commands/SVNObserver.h"
#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "conversation/SvnLogin.h"
#include "support/LoginPrompts.h"
#include "support/SvnRepo.h"

namespace cmdtest {
namespace {

namespace fs = std::filesystem;

TEST(LoginStatistics, TheRecursiveListingLogsIn) {
  qptest::TSvnRepo Repo;
  Repo.WriteFile("a.txt", "12345");
  Repo.WriteFile("sub/b.txt", "123");
  Repo.Commit();
  Repo.RequireLogin("alice", "right");
  const std::string Url = Repo.ServeUrl();
  const std::string WorkingCopy = Repo.Folder() + "/served-wc";
  Repo.CheckOut(Url, WorkingCopy, "alice", "right");
  // svn's own configuration, and whatever it keeps, in a HOME of the test's.
  const std::string Home = Repo.Folder() + "/home";
  fs::create_directories(Home);
  const char* SavedHome = getenv("HOME");
  const std::string OldHome = SavedHome ? SavedHome : "";
  setenv("HOME", Home.c_str(), 1);
  qp::PrepareNumberFormat();
  qp::ForgetLogins();

  const qp::TRef<qp::TSVNObserver> Observer(new qp::TSVNObserver());
  const auto Execute = [&] {
    Host.Reset();
    Host.Show(new TFakeRepository({}, qp::Utf8ToWide(WorkingCopy)));
    qp::TRef<qp::IAction> Action(new qp::TSVNRepositoryInfoAction(Observer.Get()));
    return Action->Execute();
  };
  qptest::TLoginPrompts Prompts;
  // Cancelled: one box that says the login failed. Refused, then right: the
  // figures, and the answer is held for the next run.
  Prompts.Cancel();
  EXPECT_FALSE(Execute());
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Style, 0x30u);
  EXPECT_EQ(Utf8(Host.Boxes[0].Text).find(qp::WideToUtf8(qp::FailureSentence(qp::TFailureCause::LoginFailed))), 0u)
      << Utf8(Host.Boxes[0].Text);
  Prompts.Answer(u"alice", u"wrong");
  Prompts.Answer(u"alice", u"right");
  EXPECT_TRUE(Execute());
  EXPECT_TRUE(Execute());
  const std::string Text = Host.Boxes.empty() ? std::string() : Utf8(Host.Boxes[0].Text);
  EXPECT_NE(Text.find("Files: 2\r\nDirectories: 1\r\nTotal Size: 8\r\n"), std::string::npos) << Text;
  EXPECT_EQ(Prompts.Prompts.size(), 3u);
  for (const auto& Prompt : Prompts.Prompts) EXPECT_EQ(Prompt.Server, qp::Utf8ToWide(Url));

  qp::ForgetLogins();
  setenv("HOME", OldHome.c_str(), 1);
}

}  // namespace
}  // namespace cmdtest
