// Why an operation failed, over http and https against the tests' own httpd
// (mod_dav_svn): for each cause one warning box with its sentence and the
// code the client wrote; and the folder above a repository's root, which
// the server refuses, costs one probe and no more for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "BrowserTestSupport.h"
#include "RecordingSvn.h"
#include "browser/ListableUrls.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/Desktop.h"
#include "frame/FailureTexts.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnLogin.h"
#include "support/LoginPrompts.h"
#include "support/MessageBoxes.h"
#include "support/SvnWebServer.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::OpenRepositoryUtf8;

constexpr char kAlicePassword[] = "Alpha-pw-7q";

class WebFailure : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new qptest::TSvnWebServer({{"alpha", "alice", kAlicePassword}});
    Server->Alpha().WriteFile("trunk/a.txt", "alpha\n");
    Server->Alpha().MakeDir("trunk/sub");
    Server->Alpha().Commit("fixture");
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    ForgetLogins();
    ForgetTrustedCertificates();
    qptest::ClearBoxes();
  }
  void TearDown() override {
    ForgetLogins();
    ForgetTrustedCertificates();
  }

  // The failure boxes shown since the last look (questions aside).
  static std::vector<std::string> TakeFailureBoxes() {
    std::vector<std::string> Texts;
    for (const auto& Box : qptest::RecordedBoxes())
      if (!(Box.Style & desktop::kYesNoCancel)) Texts.push_back(WideToUtf8(Box.Text));
    qptest::ClearBoxes();
    return Texts;
  }
  // Exactly one failure box, with Cause's sentence first and Code among svn's lines.
  static void ExpectOneBox(TFailureCause Cause, const std::string& Code) {
    const std::vector<std::string> Boxes = TakeFailureBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].find(WideToUtf8(FailureSentence(Cause))), 0u) << Boxes[0];
    EXPECT_NE(Boxes[0].find("\r\n" + Code + ":"), std::string::npos) << Boxes[0];
  }
  // The runs since the last look, one argument list a line.
  std::vector<std::string> TakeRuns() {
    std::vector<std::string> Lines;
    std::istringstream In(Svn.Runs());
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    fs::remove(Svn.ArgvLog);
    return Lines;
  }

  static qptest::TSvnWebServer* Server;
  test::TRecordingSvn Svn{Server->Folder()};
  qptest::TLoginPrompts Prompts;
};
qptest::TSvnWebServer* WebFailure::Server = nullptr;

TEST_F(WebFailure, EachCauseSaysWhyOnce) {
  const std::string Http = Server->Main(false), Https = Server->Main(true);
  // A password refused three times.
  for (int i = 0; i < kMaxLoginPrompts; ++i) Prompts.Answer(u"alice", u"wrong");
  EXPECT_FALSE(OpenRepositoryUtf8(Http + "/alpha/trunk")->IsListed());
  ExpectOneBox(TFailureCause::LoginFailed, "svn: E215004");
  // A location that answers 500.
  EXPECT_FALSE(OpenRepositoryUtf8(Http + "/broken/trunk")->IsListed());
  {
    const std::vector<std::string> Boxes = TakeFailureBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].find(WideToUtf8(FailureSentence(TFailureCause::Unknown))), 0u) << Boxes[0];
    EXPECT_NE(Boxes[0].find("\r\nsvn: E"), std::string::npos) << Boxes[0];
  }
  // A certificate the user rejects.
  qptest::QueueBoxAnswer(desktop::kIdCancel);
  EXPECT_FALSE(OpenRepositoryUtf8(Https + "/open/trunk")->IsListed());
  ExpectOneBox(TFailureCause::Certificate, "svn: E230001");
  // A file deleted after the listing: reading and copying say so.
  TRef<IRepository> Trunk = OpenRepositoryUtf8(Http + "/open/trunk");
  ASSERT_TRUE(Trunk->IsListed());
  Server->Alpha().Remove("trunk/a.txt");
  Server->Alpha().Commit("gone");
  const TFileItem Item = ItemNamed(u"a.txt");
  AnsiRef Content = nullptr;
  Trunk->ReadContent(&Item, &Content);
  EXPECT_EQ(AnsiLength(Content), 0u);
  AnsiRelease(Content);
  ExpectOneBox(TFailureCause::NoSuchPath, "svn: warning: W160013");
  const fs::path Folder = Svn.Home.parent_path() / "copies";
  fs::create_directories(Folder);
  Trunk->CopyFileTo(&Item, WideString(Folder.u16string()).Get());
  EXPECT_TRUE(fs::is_empty(Folder));
  ExpectOneBox(TFailureCause::NoSuchPath, "svn: warning: W160013");
  Server->Alpha().WriteFile("trunk/a.txt", "alpha\n");
  Server->Alpha().Commit("back");
}

// Up at the root of an http repository: the first time the folder above it
// is probed (the server answers that it is no repository server), then that
// answer is remembered and a step at the root costs no probe.
TEST_F(WebFailure, AStepAtTheRootCostsOneRunOnceItsParentIsKnown) {
  ForgetListableUrls();
  const std::string Http = Server->Main(false), Root = Http + "/open";
  TRef<IRepository> Trunk = OpenRepositoryUtf8(Root + "/trunk");
  ASSERT_TRUE(Trunk->IsListed());
  EXPECT_EQ(Trunk->GetCapabilities(), 5);
  TakeRuns();
  TRef<IRepository> Top = test::ParentOf(*Trunk.Get());
  ASSERT_TRUE(Top->IsListed());
  EXPECT_EQ(Top->GetCapabilities(), 1);  // above it: the desktop
  // The probe of the folder above the root ran, beside the root's own runs.
  const std::string Probe = "ls " + Http + "@";
  const std::vector<std::string> First = TakeRuns();
  EXPECT_NE(std::find(First.begin(), First.end(), Probe), First.end()) << testing::PrintToString(First);
  TRef<IRepository> Again = test::ParentOf(*test::ChildOf(*Top.Get(), u"trunk").Get());
  ASSERT_TRUE(Again->IsListed());
  EXPECT_EQ(Again->GetCapabilities(), 1);
  // The trunk's listing and the root's: no probe.
  const std::vector<std::string> Runs = TakeRuns();
  EXPECT_EQ(Runs, (std::vector<std::string>{"ls --xml " + Root + "/trunk@", "ls --xml " + Root + "@"}))
      << testing::PrintToString(Runs);
  EXPECT_TRUE(TakeFailureBoxes().empty());
}

}  // namespace
}  // namespace qp
