// Why an operation failed, against the real client through the stand-in host:
// for each cause and each operation the user can start, exactly one warning
// box with the cause's sentence and svn's own error code, the operation's
// result as before, and nothing left on disk. Then the retry: once the server
// is back, refresh lists and up leads to the parent, at the runs each step
// costs (counted by a wrapper in front of svn).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "browser/ScopedEnvironment.h"
#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "host/core/Session.h"
#include "support/ProbeOrder.h"
#include "support/SvnRepo.h"
#include "HostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace qp::host;
using qp::TFailureCause;
using qp::test::TScopedVariable;

const char kUser[] = "alice";
const char kPassword[] = "pw-7Zq";

std::string ReadAll(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The real client, looked up once, before any wrapper stands on PATH.
const std::string& RealSvn() {
  static const std::string Real = [] {
    std::string Found;
    qptest::TSvnRepo::Run({"sh", "-c", "command -v svn"}, &Found);
    return Found.substr(0, Found.find('\n'));
  }();
  return Real;
}

// A folder that stands first on PATH with an `svn` that logs each call's
// arguments and runs the real client; `old` makes it report version 1.9.7.
class TSvnWrapper {
 public:
  explicit TSvnWrapper(const fs::path& Folder, bool Old = false) : FFolder(Folder) {
    fs::create_directories(Folder);
    std::ofstream Script(Folder / "svn");
    // Nothing is listed ahead here (a run that must not ask is refused, and
    // not logged): each step runs, and logs, only its own runs.
    Script << "#!/bin/sh\n[ \"$1\" = ls ] && case \" $* \" in *\" --non-interactive \"*) exit 1 ;; esac\n";
    Script << "printf '%s\\n' \"$*\" >> '" << Log().string() << "'\n";
    if (Old) Script << "if [ \"$1\" = --version ]; then echo 1.9.7; exit 0; fi\n";
    Script << "exec '" << RealSvn() << "' \"$@\"\n";
    Script.close();
    fs::permissions(Folder / "svn", fs::perms::owner_all);
  }
  fs::path Log() const { return FFolder / "calls.log"; }
  // The calls since the last look, each as its arguments.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> Calls;
    std::istringstream In(ReadAll(Log()));
    for (std::string Line; std::getline(In, Line);) Calls.push_back(Line);
    fs::remove(Log());
    return Calls;
  }

 private:
  fs::path FFolder;
};

// One session of the stand-in host in batch output, with its boxes and login
// prompts recorded; logins are answered from a queue (empty: cancelled).
class TBoxSession {
 public:
  explicit TBoxSession(const std::string& StartFolder) {
    Session.Hooks().ShowMessage = [this](const TMessageBox& Box) {
      Boxes.push_back(Box);
      return 1;
    };
    Session.Hooks().Login = [this](const TLoginRequest&, TLogin& Answer) {
      if (Answers.empty()) return false;
      Answer.User = kUser;
      Answer.Password.Assign(Answers.front());
      Answers.pop_front();
      return true;
    };
    TSessionOptions Options;
    Options.PluginFile = hosttest::PluginFile();
    Options.StartFolder = StartFolder;
    Started = Session.Start(Options);
  }
  TStatus Run(const std::string& Script) {
    Out.str("");
    Err.str("");
    Boxes.clear();
    return Session.RunScript(Script);
  }

  std::ostringstream Out, Err;
  TSession Session{Out, Err};
  std::vector<TMessageBox> Boxes;
  std::deque<std::string> Answers;
  bool Started = false;
};

std::string FirstLine(const std::string& Text) { return Text.substr(0, Text.find_first_of("\r\n")); }

class FailureBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    Repo.WriteFile("trunk/f.txt", "eff\n");
    Repo.WriteFile("trunk/sub/g.txt", "gee\n");
    Repo.Commit("fixture");
    fs::create_directories(Dest);
  }

  // Runs Script as one command line of a session and checks the one box:
  // the warning icon, the cause's sentence first, svn's code among its lines.
  void ExpectOneBox(TBoxSession& S, const std::string& Script, TFailureCause Cause, const std::string& Code) {
    SCOPED_TRACE(Script);
    EXPECT_EQ(S.Run(Script), TStatus::Failed) << S.Out.str();
    ASSERT_EQ(S.Boxes.size(), 1u) << S.Out.str();
    const TMessageBox& Box = S.Boxes[0];
    EXPECT_EQ(Box.Style, 0x30u);
    EXPECT_EQ(Box.Caption, "Quillpost");
    EXPECT_EQ(FirstLine(Box.Text), qp::WideToUtf8(qp::FailureSentence(Cause))) << Box.Text;
    if (!Code.empty()) {
      EXPECT_NE(Box.Text.find(Code + ":"), std::string::npos) << Box.Text;
      // svn's words also follow the host's own error.
      EXPECT_NE(S.Err.str().find(Code + ":"), std::string::npos) << S.Err.str();
    }
    // Nothing is left on disk: no copy, no pending file, no scratch folder.
    EXPECT_TRUE(fs::is_empty(Dest));
    EXPECT_TRUE(fs::is_empty(Scratch.Path()));
  }

  // A working copy of Url made by the fixture's own client.
  std::string CheckOut(const std::string& Url) {
    const std::string Folder = (fs::path(Repo.Folder()) / ("wc-" + std::to_string(++WorkingCopies))).string();
    Repo.CheckOut(Url, Folder, kUser, kPassword);
    return Folder;
  }

  qptest::TSvnRepo Repo;
  hosttest::TTempFolder Local, Scratch;
  const fs::path Dest = Local.Path() / "dest";
  TScopedVariable Tmp{"TMPDIR", Scratch.Utf8().c_str()};
  TScopedVariable Home{"HOME", (Local.Path() / "home").c_str()};  // svn's configuration: the test's own
  TSvnWrapper Svn{Local.Path() / "bin"};
  TScopedVariable Path{"PATH", ((Local.Path() / "bin").string() + ":" + std::getenv("PATH")).c_str()};
  int WorkingCopies = 0;
};

// Each operation from a pane that showed the repository's trunk while the
// server ran: open, cd, up, refresh, cat, copy, and the two commands that
// reach the server from a working copy.
struct TOperation {
  const char* Script;         // {URL} the trunk's URL, {WC} a working copy of it
  const char* After;          // what the pane shows afterwards, as pwd prints it
  const char* AfterMissing;   // the same without svn
  const char* ResultStopped;  // what `run` printed, server stopped
  const char* ResultMissing;  // the same without svn
};
const TOperation kOperations[] = {
    {"refresh", "{URL}", "{URL}", "", ""},
    {"cd sub", "{URL}", "{URL}", "", ""},
    {"up", "{URL}", "{URL}", "", ""},
    {"cat f.txt", "{URL}", "{URL}", "", ""},
    {"copy f.txt {DEST}", "{URL}", "{URL}", "", ""},
    {"open {URL}/sub", "{URL}", "{URL}", "", ""},
    // "svn info" reads the working copy alone, but a repository that does
    // not list is not opened: the pane stays on the working copy.
    {"open {WC}; run SVNToRepository", "{WC}", "{WC}", "result\tfalse\n", "result\tfalse\n"},
    {"open {WC}; run SVNRepositoryInfo", "{WC}", "{WC}", "result\tfalse\n", "result\tfalse\n"},
};

std::string Filled(std::string Text, const std::string& Url, const std::string& WorkingCopy,
                   const fs::path& Dest = {}) {
  const std::pair<std::string, std::string> Fields[] = {{"{URL}", Url}, {"{WC}", WorkingCopy}, {"{DEST}", Dest}};
  for (const auto& [Field, Value] : Fields)
    for (std::size_t At; (At = Text.find(Field)) != std::string::npos;) Text.replace(At, Field.size(), Value);
  return Text;
}

TEST_F(FailureBoxTest, AStoppedServerOrAMissingSvnSaysWhyOnceForEachOperation) {
  const std::string Url = Repo.ServeUrl() + "/trunk";
  const std::string WorkingCopy = CheckOut(Url);
  const struct {
    const char* Name;
    TFailureCause Cause;
    const char* Code;
  } Causes[] = {
      {"server stopped", TFailureCause::CannotConnect, "E000111"},
      {"svn missing from PATH", TFailureCause::SvnMissing, ""},
  };
  for (const auto& C : Causes) {
    for (const TOperation& Op : kOperations) {
      SCOPED_TRACE(std::string(C.Name) + ": " + Op.Script);
      Repo.ServeUrl();
      TBoxSession S(Local.Utf8());
      ASSERT_TRUE(S.Started) << S.Err.str();
      ASSERT_EQ(S.Run("open " + Url), TStatus::Ok) << S.Err.str();
      const bool Missing = C.Cause == TFailureCause::SvnMissing;
      if (Missing) {
        TScopedVariable NoSvn("PATH", "/nonexistent");
        ExpectOneBox(S, Filled(Op.Script, Url, WorkingCopy, Dest), C.Cause, C.Code);
      } else {
        Repo.StopServing();
        ExpectOneBox(S, Filled(Op.Script, Url, WorkingCopy, Dest), C.Cause, C.Code);
      }
      // As before: a read shows nothing, a command answers as it did, the
      // pane stays (or shows the repository opened unlisted).
      const std::string Out = S.Out.str();
      EXPECT_EQ(Out.find("eff"), std::string::npos) << Out;
      const char* Result = Missing ? Op.ResultMissing : Op.ResultStopped;
      EXPECT_EQ(Out.find("result\t") == std::string::npos ? "" : Out.substr(Out.find("result\t")), Result);
      S.Run("pwd");
      EXPECT_EQ(S.Out.str(), Filled(Missing ? Op.AfterMissing : Op.After, Url, WorkingCopy) + "\n");
    }
  }
  // An svn that comes back on PATH is found at the next operation.
  TBoxSession S(Local.Utf8());
  ASSERT_EQ(S.Run("open " + Url), TStatus::Ok) << S.Err.str();
  {
    TScopedVariable NoSvn("PATH", "/nonexistent");
    EXPECT_EQ(S.Run("cat f.txt"), TStatus::Failed);
  }
  EXPECT_EQ(S.Run("cat f.txt"), TStatus::Ok) << S.Err.str();
  EXPECT_EQ(S.Out.str(), "eff\n");
  EXPECT_TRUE(S.Boxes.empty());
}

TEST_F(FailureBoxTest, APathDeletedAfterTheListingIsMovedOrDeleted) {
  const std::string Url = Repo.ServeUrl() + "/trunk";
  for (const std::string& Script : std::vector<std::string>{"cat f.txt", "copy f.txt " + Dest.string(), "cd sub"}) {
    TBoxSession S(Local.Utf8());
    ASSERT_EQ(S.Run("open " + Url), TStatus::Ok) << S.Err.str();
    Repo.Remove("trunk/f.txt");
    Repo.Remove("trunk/sub");
    Repo.Commit("gone");
    ExpectOneBox(S, Script, TFailureCause::NoSuchPath, "W160013");
    Repo.WriteFile("trunk/f.txt", "eff\n");
    Repo.WriteFile("trunk/sub/g.txt", "gee\n");
    Repo.Commit("back");
  }
}

// A server that wants a login: an svn too old to take one, a password refused
// three times, a cancelled prompt, and a folder closed to the user.
TEST_F(FailureBoxTest, LoginsThatCannotWorkSayWhy) {
  Repo.MakeDir("trunk/secret");
  Repo.Commit("secret");
  Repo.RequireLogin(kUser, kPassword, "[/]\nalice = r\n[/trunk/secret]\nalice =\n");
  const std::string Url = Repo.ServeUrl() + "/trunk";
  const std::string WorkingCopy = CheckOut(Url);
  const struct {
    const char* Name;
    std::vector<std::string> Answers;  // the login prompts' answers, in order
    bool OldSvn;
    TFailureCause Cause;
    const char* Code;
  } Cases[] = {
      {"svn too old", {}, true, TFailureCause::SvnTooOld, ""},
      {"wrong password three times", {"wrong", "wrong", "wrong"}, false, TFailureCause::LoginFailed, "E170001"},
      {"cancelled login", {}, false, TFailureCause::LoginFailed, "E170001"},
  };
  for (const auto& C : Cases) {
    for (const char* Op : {"open {URL}", "open {WC}; run SVNRepositoryInfo"}) {
      SCOPED_TRACE(std::string(C.Name) + ": " + Op);
      TSvnWrapper Wrapper(Local.Path() / (C.OldSvn ? "old-bin" : "bin"), C.OldSvn);
      const std::string Folders = (Local.Path() / (C.OldSvn ? "old-bin" : "bin")).string() + ":" + std::getenv("PATH");
      TScopedVariable WrapperFirst("PATH", Folders.c_str());
      TBoxSession S(Local.Utf8());
      ASSERT_TRUE(S.Started);
      // The host's own checkout never asks: the module does, for both.
      for (const std::string& A : C.Answers) S.Answers.push_back(A);
      ExpectOneBox(S, Filled(Op, Url, WorkingCopy), C.Cause, C.Code);
      if (C.Cause == TFailureCause::SvnTooOld) {
        EXPECT_NE(S.Boxes[0].Text.find("1.9.7"), std::string::npos) << S.Boxes[0].Text;
        // Asked once for the operation, not once for each of its runs.
        std::size_t Asked = 0;
        for (const std::string& Call : Wrapper.TakeCalls()) Asked += Call == "--version --quiet";
        EXPECT_EQ(Asked, 1u);
      }
      EXPECT_TRUE(S.Answers.empty());
    }
  }
  // Logged in, a folder closed to the user.
  TBoxSession S(Local.Utf8());
  S.Answers.assign(8, kPassword);
  ASSERT_EQ(S.Run("open " + Url), TStatus::Ok) << S.Err.str();
  ExpectOneBox(S, "open " + Url + "/secret", TFailureCause::AccessDenied, "E170001");
}

// The server stops: going to the repository fails and the pane stays on the
// working copy. The server starts again: going there lists the repository; a
// refresh while the server is down leaves it unlisted, and one after lists it
// again; up leads to the parent, and a step at the repository's root costs
// one run once its parent is known.
TEST_F(FailureBoxTest, OnceTheServerIsBackRefreshListsAndUpLeadsToTheParent) {
  const std::string Root = Repo.ServeUrl(), Url = Root + "/trunk";
  const std::string WorkingCopy = CheckOut(Url);
  TBoxSession S(Local.Utf8());
  ASSERT_EQ(S.Run("open " + WorkingCopy), TStatus::Ok);
  Repo.StopServing();
  Svn.TakeCalls();
  const auto Step = [&](const std::string& Script, TStatus Status, std::size_t Boxes, const std::string& Out,
                        std::vector<std::string> Calls) {
    SCOPED_TRACE(Script);
    EXPECT_EQ(S.Run(Script), Status) << S.Err.str();
    EXPECT_EQ(S.Boxes.size(), Boxes);
    EXPECT_EQ(S.Out.str(), Out);
    EXPECT_EQ(qptest::ProbesBeside(Svn.TakeCalls()), Calls);
  };
  // Not opened, with the box that says why.
  Step("run SVNToRepository; pwd", TStatus::Failed, 1, "result\tfalse\n" + WorkingCopy + "\n",
       {"info --xml", "ls " + Root + "@", "ls --xml " + Url + "@"});
  Repo.ServeUrl();
  Step("run SVNToRepository; pwd; listed; caps", TStatus::Ok, 0, "result\ttrue\n" + Url + "\ntrue\n5\n",
       {"info --xml", "ls " + Root + "@", "ls --xml " + Url + "@"});
  // Listed, with its parent known: a refresh is the listing alone.
  Step("refresh", TStatus::Ok, 0, "", {"ls --xml " + Url + "@"});
  // A refresh while the server is down leaves the repository unlisted.
  Repo.StopServing();
  Step("refresh", TStatus::Failed, 1, "", {"ls --xml " + Url + "@"});
  Step("listed", TStatus::Ok, 0, "false\n", {});
  Repo.ServeUrl();
  Step("refresh; listed; caps", TStatus::Ok, 0, "true\n5\n", {"ls --xml " + Url + "@"});
  // Up to the root: above it the server has no repository (a firm answer).
  Step("up; pwd; caps", TStatus::Ok, 0, Root + "\n1\n", {"ls " + Root.substr(0, Root.rfind('/')) + "@", "ls --xml " + Root + "@"});
  // Back into the folder just left, and up again: both listings are kept.
  Step("cd trunk; pwd", TStatus::Ok, 0, Url + "\n", {});
  Step("up; pwd", TStatus::Ok, 0, Root + "\n", {});
}

}  // namespace
