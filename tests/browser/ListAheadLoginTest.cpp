// Listing ahead behind a login, against the svn test double: a background run
// never asks; one refused for want of a login is dropped without a prompt,
// and one to a server whose login is held carries it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BrowserTestSupport.h"
#include "ProcessTable.h"
#include "browser/ListAhead.h"
#include "conversation/SvnLogin.h"
#include "support/LoginPrompts.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using namespace std::chrono_literals;
using test::ChildOf;
using test::OpenRepositoryUtf8;

const std::string kRoot = "svn://server/repo/trunk";
const std::string kLineEnd = QP_WINDOWS ? "\r\n" : "\n";  // what svn reads the password up to

std::string ListElement(const std::string& Url, const std::vector<qptest::TXmlEntry>& Entries) {
  const std::string Whole = qptest::XmlListing(Url, Entries);
  const std::size_t Begin = Whole.find("<list\n"), End = Whole.rfind("</lists>");
  return Whole.substr(Begin, End - Begin);
}

// The root lists for anyone; its folders a and b, and a's folder deep, only
// for alice, in any one call that names them.
std::string Scenario() {
  const std::string Header = "out <?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<lists>\\n\neach-target 2\nout </lists>\\n\n";
  const std::string Alice = " --username alice --password-from-stdin\nread-line\n";
  return "when ls --xml * * --non-interactive" + Alice + Header + "when ls --xml * --non-interactive" + Alice +
         Header + "when ls --xml * --username alice --password-from-stdin\nread-line\n" + Header +
         "when ls --xml " + kRoot + "@\n" +
         qptest::OutStep(qptest::XmlListing(kRoot, {{"a", true}, {"b", true}, {"f.txt", false, 3}})) +
         "when ls --xml\nerr svn: E170013: Unable to connect to a repository at URL 'svn://server/repo'\\n"
         "svn: E215004: Authentication failed\\n\nexit 1\n"
         "when ls\nout trunk/\\n\n"
         "target " + kRoot + "/a@\n" + qptest::OutStep(ListElement(kRoot + "/a", {{"deep", true}})) +
         "target " + kRoot + "/a/deep@\n" + qptest::OutStep(ListElement(kRoot + "/a/deep", {{"in-deep.txt", false, 1}})) +
         "target " + kRoot + "/b@\n" + qptest::OutStep(ListElement(kRoot + "/b", {{"in-b.txt", false, 1}}));
}

std::vector<qptest::TSvnCall> BackgroundCalls(const qptest::TSvnDouble& Svn) {
  std::vector<qptest::TSvnCall> Calls;
  for (const qptest::TSvnCall& Call : Svn.Calls())
    if (std::find(Call.Args.begin(), Call.Args.end(), "--non-interactive") != Call.Args.end()) Calls.push_back(Call);
  return Calls;
}

class ListAheadLogin : public testing::Test {
 protected:
  void SetUp() override {
    ForgetLogins();
    SetListingAhead(true);
    Svn.Scenario(Scenario());
  }
  void TearDown() override {
    SetListingAhead(false);
    ForgetLogins();
    faulttest::KillDoubleProcesses();
  }
  // Waits until Runs background runs have been made and none goes on.
  bool BackgroundDone(std::size_t Runs) {
    const auto Until = std::chrono::steady_clock::now() + 10s;
    while (BackgroundCalls(Svn).size() < Runs || !faulttest::DoubleProcesses().empty()) {
      if (std::chrono::steady_clock::now() > Until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  qptest::TSvnDouble Svn;
  qptest::TLoginPrompts Prompts;
};

TEST_F(ListAheadLogin, ARunRefusedForWantOfALoginAsksNothingAndAHeldLoginIsUsed) {
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(Root->IsListed());
  ASSERT_TRUE(BackgroundDone(1));
  // Refused, without a login to offer: dropped, and nobody was asked.
  const qptest::TSvnCall Refused = BackgroundCalls(Svn).front();
  EXPECT_EQ(std::find(Refused.Args.begin(), Refused.Args.end(), "--username"), Refused.Args.end());
  EXPECT_TRUE(Prompts.Prompts.empty());

  // The step into a lists as always, and its prompt is the step's own.
  Svn.ClearCalls();
  Prompts.Answer(u"alice", u"pw");
  TRef<IRepository> A = ChildOf(*Root.Get(), u"a");
  EXPECT_EQ(A->GetCount(), 1);
  EXPECT_EQ(Prompts.Prompts.size(), 1u);
  EXPECT_EQ(Svn.CallLines().front(), "ls --xml " + kRoot + "/a@");

  // a's folder deep is listed ahead with the login now held for a, which
  // a step into deep then uses without a run or a prompt.
  ASSERT_TRUE(BackgroundDone(1));
  const std::vector<qptest::TSvnCall> Held = BackgroundCalls(Svn);
  ASSERT_EQ(Held.size(), 1u);
  EXPECT_EQ(Held[0].Args, (std::vector<std::string>{"ls", "--xml", kRoot + "/a/deep@", "--non-interactive",
                                                    "--username", "alice", "--password-from-stdin", "--no-auth-cache"}));
  EXPECT_EQ(Held[0].Input, "pw" + kLineEnd);
  Svn.ClearCalls();
  TRef<IRepository> Deep = ChildOf(*A.Get(), u"deep");
  EXPECT_EQ(Deep->GetCount(), 1);
  EXPECT_TRUE(Svn.Calls().empty()) << "the step into deep ran svn";
  EXPECT_EQ(Prompts.Prompts.size(), 1u);
}

}  // namespace
}  // namespace qp
