// Repositories behind a login, against the svn test double: which runs ask,
// what the retries carry, what is held for later runs and what is not.
// The double takes the user name "alice" and refuses any other; a run with no
// login is refused as a server that wants one refuses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BrowserTestSupport.h"
#include "browser/ListableUrls.h"
#include "browser/ListingCache.h"
#include "frame/AnsiString.h"
#include "frame/FailureTexts.h"
#include "frame/Platform.h"
#include "frame/WideString.h"
#include "runner/Process.h"
#include "conversation/SvnLogin.h"
#include "conversation/SvnVersion.h"
#include "support/LoginPrompts.h"
#include "runner/SecretBytes.h"
#include "support/MessageBoxes.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::OpenRepositoryUtf8;

const char kUrl[] = "svn://Server/repo/trunk";
const char16_t kServer[] = u"svn://server:3690";
const std::string kLineEnd = QP_WINDOWS ? "\r\n" : "\n";  // what svn reads the password up to
const char kLogin[] = " * --username alice --password-from-stdin\nread-line\n";
const char kRefused[] =
    "err svn: E170013: Unable to connect to a repository at URL 'svn://server/repo'\\n"
    "svn: E170001: Authentication error from server: Password incorrect\\n\nexit 1\n";

// The same refusal as svnserve words it for a session that was never
// opened: the authorization error alone.
const char kRefusedAlone[] = "err svn: E170001: Authentication error from server: Password incorrect\\n\nexit 1\n";

// Listing, probe, read and copy succeed for alice and are refused for anyone
// else (Refused); the client is new enough for logins.
std::string Scenario(const char* Refused = kRefused) {
  return std::string("when --version\nout 1.14.2\\n\n") + "when ls --xml" + kLogin +
         qptest::OutStep(qptest::XmlListing(kUrl, {{"a.txt", false, 12}})) +
         "when ls" + kLogin + "out trunk/\\n\n" +
         "when cat" + kLogin + "out whole\n" +
         "when cat\nout partial\n" + Refused + "when\n" + Refused;
}

bool Contains(const std::vector<qptest::TSvnCall>& Calls, std::string_view Text) {
  for (const auto& Call : Calls) {
    if (Call.CommandLine.find(Text) != std::string::npos) return true;
    for (const auto& Arg : Call.Args)
      if (Arg.find(Text) != std::string::npos) return true;
  }
  return false;
}

// Each call's arguments joined by blanks, the URL shown as U.
std::vector<std::string> Lines(const std::vector<qptest::TSvnCall>& Calls) {
  std::vector<std::string> Out;
  for (const auto& Call : Calls) {
    std::string Line;
    for (const auto& Arg : Call.Args) Line += (Line.empty() ? "" : " ") + (Arg.find("://") != std::string::npos ? "U" : Arg);
    Out.push_back(Line);
  }
  return Out;
}

// Lines with the Count lines from From sorted: two runs that an open starts
// at once (its listing and the parent probe beside it) are logged in either
// order; the lines around them keep theirs.
std::vector<std::string> BesideSorted(std::vector<std::string> Lines, std::size_t From, std::size_t Count = 2) {
  if (From + Count <= Lines.size())
    std::sort(Lines.begin() + std::ptrdiff_t(From), Lines.begin() + std::ptrdiff_t(From + Count));
  return Lines;
}

// A first open with nothing held: the listing and the probe beside it go at
// once without a login, and are refused; then the open goes as always.
const std::vector<std::string> kFirstTries = {"ls --xml U", "ls U"};
std::vector<std::string> AfterFirstTries(const std::vector<std::string>& Then) {
  std::vector<std::string> All = kFirstTries;
  All.insert(All.end(), Then.begin(), Then.end());
  return All;
}

class LoginDouble : public testing::Test {
 protected:
  void SetUp() override {
    ForgetLogins();
    ForgetSvnVersion();  // the first login of each case asks for it, as a fresh module does
    Svn.Scenario(Scenario());
  }
  void TearDown() override { ForgetLogins(); }

  qptest::TSvnDouble Svn;
  qptest::TLoginPrompts Prompts;
};

TEST_F(LoginDouble, ARightLoginListsAndIsHeldForTheServer) {
  Prompts.Answer(u"alice", u"s\u00e9cret");
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  EXPECT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCount(), 1);
  EXPECT_EQ(Repo->GetCapabilities(), 5);
  // The probe asked; the listing used the answer straight away.
  ASSERT_EQ(Prompts.Prompts.size(), 1u);
  // POSIX: the server as the prompt's argument; Windows: among the dialog's texts.
  EXPECT_NE(Prompts.Prompts[0].Server.find(kServer), std::u16string::npos) << WideToUtf8(Prompts.Prompts[0].Server);
  EXPECT_EQ(Prompts.Prompts[0].Offered, u"");
  const auto Calls = Svn.Calls();
  // The first tries refused, the probe asks; before the first prompt the
  // client is asked whether it can take a login.
  EXPECT_EQ(BesideSorted(Lines(Calls), 0),
            AfterFirstTries({"ls U", "--version --quiet", "ls U --username alice --password-from-stdin --no-auth-cache",
                             "ls --xml U --username alice --password-from-stdin --no-auth-cache"}));
  EXPECT_FALSE(Calls[0].ReadInput);
  EXPECT_FALSE(Calls[1].ReadInput);
  EXPECT_FALSE(Calls[2].ReadInput);
  for (std::size_t i = 4; i < Calls.size(); ++i) EXPECT_EQ(Calls[i].Input, "s\xC3\xA9" "cret" + kLineEnd);
  EXPECT_FALSE(Contains(Calls, "cret"));

  // Reading, copying and a repository below the place it was typed for (on
  // the same server, another case of the host name) ask no more; the probe of
  // that repository's parent, the server's root, is no place the login was
  // typed for and goes without it.
  Svn.ClearCalls();
  TFileItem Item = ItemNamed(u"a.txt");
  AnsiRef Content = nullptr;
  Repo->ReadContent(&Item, &Content);
  EXPECT_EQ(AnsiView(Content), "whole");
  AnsiRelease(Content);
  const fs::path Folder = fs::u8path(Svn.PathIn("copies"));
  fs::create_directories(Folder);
  const WideString Target(Folder.u16string());
  Repo->CopyFileTo(&Item, Target.Get());
  TRef<IRepository> Other = OpenRepositoryUtf8("svn://SERVER:3690/repo");
  EXPECT_TRUE(Other->IsListed());
  EXPECT_EQ(Prompts.Prompts.size(), 1u);
  EXPECT_EQ(BesideSorted(Lines(Svn.Calls()), 2),
            (std::vector<std::string>{"cat U --username alice --password-from-stdin --no-auth-cache",
                                      "cat U --username alice --password-from-stdin --no-auth-cache",
                                      "ls --xml U --username alice --password-from-stdin --no-auth-cache", "ls U"}));
  std::ifstream In(Folder / "a.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "whole");

  // Unloading wipes what is held: the next run asks again.
  ForgetLogins();
  Prompts.Cancel();
  Repo->Refresh();
  EXPECT_EQ(Prompts.Prompts.size(), 2u);
  EXPECT_FALSE(Repo->IsListed());
}

// A first open refused in either of svn's wordings asks once and lists with
// the answer: the tries without a login give way to the usual order.
TEST_F(LoginDouble, AFirstOpenRefusedInEitherWordingAsksOnceAndLists) {
  for (const char* Refused : {kRefused, kRefusedAlone}) {
    ForgetLogins();
    ForgetListableUrls();
    ForgetKeptListings();
    Svn.Scenario(Scenario(Refused));
    Svn.ClearCalls();
    const std::size_t Before = Prompts.Prompts.size();
    Prompts.Answer(u"alice", u"secret");
    TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
    EXPECT_TRUE(Repo->IsListed()) << Refused;
    EXPECT_EQ(Repo->GetCapabilities(), 5) << Refused;
    EXPECT_EQ(Prompts.Prompts.size() - Before, 1u) << Refused;
    EXPECT_EQ(Lines(Svn.Calls()).back(), "ls --xml U --username alice --password-from-stdin --no-auth-cache") << Refused;
  }
}

// At the end of the process the passwords are wiped where they lie and
// nothing is freed: the login stays held, its password bytes are gone.
TEST_F(LoginDouble, WipingAtTheEndOfTheProcessLeavesNoPasswordBytes) {
  Prompts.Answer(u"alice", u"s\u00e9cret");
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  ASSERT_TRUE(Repo->IsListed());
  WipeEverySecret();
  Svn.ClearCalls();
  TFileItem Item = ItemNamed(u"a.txt");
  AnsiRef Content = nullptr;
  Repo->ReadContent(&Item, &Content);
  AnsiRelease(Content);
  const auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Lines(Calls)[0], "cat U --username alice --password-from-stdin --no-auth-cache");
  EXPECT_EQ(Calls[0].Input, "");
  EXPECT_EQ(Prompts.Prompts.size(), 1u);
}

TEST_F(LoginDouble, RefusedOrCancelledPromptsEndTheOperation) {
  struct TCase {
    const char* Name;
    int Refusals;  // answers the double refuses, then a cancel unless three
    std::size_t Prompts;
    std::vector<std::string> Calls;
  };
  const std::string Bob = "ls U --username bob --password-from-stdin --no-auth-cache";
  const std::string ListBob = "ls --xml U --username bob --password-from-stdin --no-auth-cache";
  const TCase Cases[] = {
      // The listing of the same construction asks no more; it tries the
      // answer given last.
      {"cancelled at once", 0, 1, AfterFirstTries({"ls U", "--version --quiet", "ls --xml U"})},
      {"refused, then cancelled", 1, 2, AfterFirstTries({"ls U", "--version --quiet", Bob, ListBob})},
      {"refused three times", 3, 3, AfterFirstTries({"ls U", "--version --quiet", Bob, Bob, Bob, ListBob})},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ForgetLogins();
    ForgetSvnVersion();
    Prompts.Prompts.clear();
    Svn.ClearCalls();
    for (int i = 0; i < C.Refusals; ++i) Prompts.Answer(u"bob", u"wrong");
    if (C.Refusals < kMaxLoginPrompts) Prompts.Cancel();
    Prompts.Answer(u"alice", u"secret");  // for the next operation
    qptest::RecordedBoxes().clear();
    TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
    EXPECT_FALSE(Repo->IsListed());
    EXPECT_EQ(Repo->GetCapabilities(), 1);
    EXPECT_EQ(Prompts.Prompts.size(), C.Prompts);
    EXPECT_EQ(BesideSorted(Lines(Svn.Calls()), 0), C.Calls);
    // One box for the construction, with svn's own words after the sentence.
    ASSERT_EQ(qptest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(qptest::RecordedBoxes()[0].Caption, u"Quillpost");
    EXPECT_EQ(WideToUtf8(qptest::RecordedBoxes()[0].Text).find(WideToUtf8(FailureSentence(TFailureCause::LoginFailed))),
              0u);
    EXPECT_NE(WideToUtf8(qptest::RecordedBoxes()[0].Text).find("svn: E170001: "), std::string::npos);
    // The refused name is offered again.
    if (C.Prompts > 1) {
      EXPECT_EQ(Prompts.Prompts[1].Offered, u"bob");
    }
    // The next operation asks anew (and lists, as alice).
    TFileItem Item = ItemNamed(u"a.txt");
    AnsiRef Content = nullptr;
    Repo->ReadContent(&Item, &Content);
    EXPECT_EQ(Prompts.Prompts.size(), C.Prompts + 1);
    EXPECT_EQ(AnsiView(Content), "whole");
    AnsiRelease(Content);
    EXPECT_EQ(qptest::RecordedBoxes().size(), 1u);  // the read worked: no box
  }
}

TEST_F(LoginDouble, AHeldLoginThatIsRefusedIsAskedAgainButNotByTheProbe) {
  Prompts.Answer(u"alice", u"first");
  EXPECT_TRUE(OpenRepositoryUtf8(kUrl)->IsListed());
  // The server now takes only bob.
  std::string Now = Scenario();
  for (std::size_t At; (At = Now.find("alice --")) != std::string::npos;) Now.replace(At, 5, "bob");
  Svn.Scenario(Now);
  Svn.ClearCalls();
  ForgetListableUrls();  // the first open's probe must not spare this one
  Prompts.Answer(u"bob", u"second");
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  EXPECT_TRUE(Repo->IsListed());
  // A probe refused with the held login finds the parent closed and asks
  // nothing (its answer from beside the first listing stands); the listing
  // asks, offering the refused name.
  EXPECT_EQ(Repo->GetCapabilities(), 1);
  ASSERT_EQ(Prompts.Prompts.size(), 2u);
  EXPECT_EQ(Prompts.Prompts[1].Offered, u"alice");
  ASSERT_EQ(BesideSorted(Lines(Svn.Calls()), 0),
            (std::vector<std::string>{"ls --xml U --username alice --password-from-stdin --no-auth-cache",
                                      "ls U --username alice --password-from-stdin --no-auth-cache",
                                      "ls --xml U --username alice --password-from-stdin --no-auth-cache",
                                      "ls --xml U --username bob --password-from-stdin --no-auth-cache"}));
  EXPECT_EQ(Svn.Calls()[3].Input, "second" + kLineEnd);
  // bob is held now.
  Svn.ClearCalls();
  EXPECT_EQ(OpenRepositoryUtf8(kUrl)->GetCapabilities(), 5);
  EXPECT_EQ(Prompts.Prompts.size(), 2u);
}

TEST_F(LoginDouble, ARefusedCopyLeavesNothingAndTheRetryWritesAFreshFile) {
  const fs::path Folder = fs::u8path(Svn.PathIn("copies"));
  fs::create_directories(Folder);
  const WideString Target(Folder.u16string());
  // The construction is cancelled at its prompt; the first copy too (its
  // refused try wrote "partial"), the second one logs in.
  Prompts.Cancel();
  Prompts.Cancel();
  Prompts.Answer(u"alice", u"secret");
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  TFileItem Item = ItemNamed(u"a.txt");
  Repo->CopyFileTo(&Item, Target.Get());
  EXPECT_TRUE(fs::is_empty(Folder));
  Svn.ClearCalls();
  Repo->CopyFileTo(&Item, Target.Get());
  EXPECT_EQ(Prompts.Prompts.size(), 3u);
  EXPECT_EQ(Lines(Svn.Calls()), (std::vector<std::string>{"cat U", "cat U --username alice --password-from-stdin --no-auth-cache"}));
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Folder)) Names.push_back(E.path().filename().u8string());
  EXPECT_EQ(Names, std::vector<std::string>{"a.txt"});
  std::ifstream In(Folder / "a.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "whole");
}

TEST_F(LoginDouble, ACancelledRunNeverAsks) {
  // A run the user cancelled, whatever it wrote before it ended.
  int Tries = 0;
  const TLoginTry Cancelled = [&](std::u16string_view, std::string_view, AnsiString& Errors, std::uint32_t& Code) {
    ++Tries;
    Errors = AnsiString("svn: E170001: Authentication required\n");
    Code = kCancelledExitCode;
    return true;
  };
  Prompts.Answer(u"alice", u"secret");
  AnsiString Errors;
  std::uint32_t Code = 0;
  EXPECT_TRUE(RunWithLogin(u"svn://server/repo", Cancelled, Errors, Code));
  EXPECT_EQ(Code, kCancelledExitCode);
  EXPECT_EQ(Tries, 1);
  EXPECT_TRUE(Prompts.Prompts.empty());
}

TEST_F(LoginDouble, ThePasswordReachesStandardInputAsOneUtf8Line) {
  const struct {
    std::u16string Password;
    std::string Input;
  } Cases[] = {
      {u"secret", "secret"},
      {u"s\u00e9cret", "s\xC3\xA9" "cret"},
      {u"\u65e5\u672c", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xEF\xBF\xBD" "b"},  // an unpaired surrogate
      {u"", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Input);
    ForgetLogins();
    Prompts.Answer(u"alice", C.Password);
    std::vector<std::string> Inputs;
    const TLoginTry Record = [&](std::u16string_view Login, std::string_view Input, AnsiString& Errors,
                                 std::uint32_t& Code) {
      Inputs.emplace_back(Input);
      Errors = AnsiString(Login.empty() ? "svn: E170001: Authentication required\n" : "");
      Code = Login.empty() ? 1 : 0;
      return true;
    };
    AnsiString Errors;
    std::uint32_t Code = 0;
    EXPECT_TRUE(RunWithLogin(u"svn://server/repo", Record, Errors, Code));
    EXPECT_EQ(Code, 0u);
    EXPECT_EQ(Inputs, (std::vector<std::string>{"", C.Input + kLineEnd}));
  }
}

}  // namespace
}  // namespace qp
