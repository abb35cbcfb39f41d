// Browsing a real repository through the stand-in host: `open URL` (which
// goes through a scratch working copy and the module's go-to-repository
// command the first time), then cd, up, cat, copy and refresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "host/batch/Batch.h"
#include "host/core/Session.h"
#include "support/SvnRepo.h"
#include "HostTestSupport.h"

namespace {

using namespace qp::host;

const char kJapaneseName[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";  // 日本語.txt

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Repo.MakeDir("trunk/sub");
    Repo.WriteFile("trunk/sub/inner.txt", "inner\n");
    Repo.WriteFile("trunk/bytes.bin", std::string("\0\x01\r\n\xFF", 5));
    Repo.WriteFile(std::string("trunk/") + kJapaneseName, "nihongo");
    Repo.Commit("first");
    // The host's scratch folders go here, so the test sees that none stays.
    const char* Old = std::getenv("TMPDIR");
    OldTmp = Old ? Old : "";
    HadTmp = Old != nullptr;
    ::setenv("TMPDIR", Scratch.Utf8().c_str(), 1);
    TSessionOptions Options;
    Options.PluginFile = hosttest::PluginFile();
    Options.StartFolder = Local.Utf8();
    ASSERT_TRUE(Session.Start(Options)) << Err.str();
  }
  void TearDown() override {
    if (HadTmp)
      ::setenv("TMPDIR", OldTmp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  std::string Run(const std::string& Script, TStatus Expected = TStatus::Ok) {
    Out.str("");
    EXPECT_EQ(Session.RunScript(Script), Expected) << Script << "\n" << Err.str();
    return Out.str();
  }

  std::vector<std::string> Names() {
    std::vector<std::string> N;
    for (const TEntryView& E : Session.Entries()) N.push_back((E.Directory ? "d " : "- ") + E.Name);
    return N;
  }

  qptest::TSvnRepo Repo;
  hosttest::TTempFolder Local, Scratch;
  std::string OldTmp;
  bool HadTmp = false;
  std::ostringstream Out, Err;
  TSession Session{Out, Err};
};

TEST_F(BrowseTest, OpensAUrlAndWalksTheRepository) {
  std::string Trunk = Repo.FileUrl() + "/trunk";
  EXPECT_EQ(Run("open " + Trunk + "; pwd; listed; caps"), Trunk + "\ntrue\n5\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"- bytes.bin", "d sub", std::string("- ") + kJapaneseName}));
  std::string Listing = Run("ls");
  EXPECT_NE(Listing.find("-\t5\t1\t"), std::string::npos) << Listing;
  EXPECT_NE(Listing.find("d\t0\t1\t"), std::string::npos) << Listing;

  EXPECT_EQ(Run("cd sub; pwd; cat inner.txt"), Trunk + "/sub\ninner\n");
  EXPECT_EQ(Run("up; pwd; cat bytes.bin"), Trunk + "\n" + std::string("\0\x01\r\n\xFF", 5));
  EXPECT_EQ(Run(std::string("cat ") + kJapaneseName), "nihongo");
  // The repository root's parent cannot be listed: above it is the desktop.
  EXPECT_EQ(Run("up; pwd; caps; up; pwd"), Repo.FileUrl() + "\n1\ndesktop\n");
  // No scratch working copy is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(Scratch.Path()));
}

// An "@" in the URL's last segment is part of the name: the first open shows
// the folder "v@2", not "v" as of revision 2.
TEST_F(BrowseTest, TheFirstOpenReadsAnAtSignAsPartOfTheName) {
  Repo.WriteFile("v/in-v.txt", "v");
  Repo.Commit("v");
  Repo.WriteFile("v@2/in-v-at-2.txt", "v@2");
  Repo.Commit("v@2");
  const std::string Url = Repo.FileUrl() + "/v@2";
  EXPECT_EQ(Run("open " + Url + "; pwd"), Url + "\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"- in-v-at-2.txt"}));
}

TEST_F(BrowseTest, TheBusyPointerCoversEachListingAndIsGoneAfterIt) {
  std::vector<bool> Changes;
  Session.Hooks().BusyChanged = [&](bool Busy) { Changes.push_back(Busy); };
  Run("open " + Repo.FileUrl() + "/trunk");
  ASSERT_FALSE(Changes.empty());
  EXPECT_EQ(Changes.front(), true);
  EXPECT_EQ(Changes.back(), false);
  EXPECT_FALSE(Session.Busy());
  Changes.clear();
  // Up to a folder no listing was kept of (a step into one listed ahead, or
  // just left, lists nothing and shows no busy pointer), then refresh.
  Run("up; refresh");
  EXPECT_EQ(Changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(BrowseTest, CopiesAFileAndSeesACommitAfterRefresh) {
  std::string Trunk = Repo.FileUrl() + "/trunk";
  hosttest::TTempFolder Target;
  Run("open " + Trunk + "; copy bytes.bin '" + Target.Utf8() + "'");
  EXPECT_EQ(Target.Read("bytes.bin"), std::string("\0\x01\r\n\xFF", 5));
  EXPECT_EQ(Run("count"), "3\n");
  Repo.WriteFile("trunk/later.txt", "later");
  Repo.Commit("second");
  EXPECT_EQ(Run("count; refresh; count"), "3\n4\n");
}

TEST_F(BrowseTest, LaterOpensGoStraightToTheFactoryAndDropATrailingSlash) {
  std::string Trunk = Repo.FileUrl() + "/trunk";
  Run("open " + Trunk + "/");
  // The module's tag is known now: another URL opens without a working copy.
  EXPECT_EQ(Run("open " + Trunk + "/sub//; pwd; count; up; pwd"), Trunk + "/sub\n1\n" + Trunk + "\n");
  EXPECT_EQ(Run("cd sub; pwd"), Trunk + "/sub\n");
  EXPECT_TRUE(std::filesystem::is_empty(Scratch.Path()));
}

TEST_F(BrowseTest, ARefreshThatCannotListIsAnErrorAndStaysOnTheRepository) {
  std::string Sub = Repo.FileUrl() + "/trunk/sub";
  Run("open " + Sub);
  Repo.Remove("trunk/sub");
  Repo.Commit("gone");
  Err.str("");
  Run("refresh", TStatus::Failed);
  // svn's words from the module's box follow the host's own.
  EXPECT_EQ(Err.str(), "vantel: refresh: cannot list " + Sub + ": svn: warning: W160013: Path '/trunk/sub' not found; "
                       "svn: E200009: Could not list all targets because some targets don't exist\n");
  EXPECT_EQ(Run("pwd; listed"), Sub + "\nfalse\n");
}

// svn escapes non-ASCII names under C and POSIX, and refuses to list under a
// locale that is not installed: the program gives itself and its children a
// UTF-8 locale that exists, so each lists and reads as under C.UTF-8.
TEST_F(BrowseTest, ListsAndReadsTheSameUnderEveryLocale) {
  std::vector<std::string> Args = {QP_TEST_VANTEL, "--plugin", hosttest::PluginFile(), "-c",
                                   "open " + Repo.FileUrl() + "/trunk; ls; cat " + kJapaneseName, Local.Utf8()};
  std::string Expected;
  ASSERT_EQ(qptest::TSvnRepo::Run(Args, &Expected, {"LC_ALL=C.UTF-8"}), 0);
  EXPECT_NE(Expected.find(std::string("\t") + kJapaneseName + "\nnihongo"), std::string::npos) << Expected;
  for (const char* Locale : {"LC_ALL=C", "LC_ALL=POSIX", "LC_ALL=xx_XX.UTF-8"}) {
    std::string Out;
    EXPECT_EQ(qptest::TSvnRepo::Run(Args, &Out, {Locale}), 0) << Locale;
    EXPECT_EQ(Out, Expected) << Locale;
  }
}

TEST_F(BrowseTest, BrowsesAServedRepositoryAndLeavesNoHeapBlockAfterShutdown) {
  std::string Url = Repo.ServeUrl() + "/trunk";
  EXPECT_EQ(Run("open " + Url + "; pwd; cd sub; cat inner.txt"), Url + "\ninner\n");
  Session.Shutdown();
  EXPECT_EQ(Session.LiveHeapBlocks(), 0);
}

// The program's answer to each navigation that fails: exit status 1, the URL
// (and svn's own words where the host ran svn itself) on standard error, and
// the pane where it was.
TEST(BrowseProgram, FailedNavigationIsAnErrorAndThePaneStaysWhereItWas) {
  // A session of its own per run: no fixture's session may live meanwhile.
  qptest::TSvnRepo Repo;
  Repo.WriteFile("trunk/bytes.bin", "bytes");
  Repo.Commit("first");
  hosttest::TTempFolder Local;
  std::string Trunk = Repo.FileUrl() + "/trunk", Missing = Repo.FileUrl() + "/no-such-folder";
  struct {
    std::string Script, Out, Said;
  } Cases[] = {
      {"open " + Missing + "; pwd", Local.Utf8() + "\n",
       "vantel: open: cannot open " + Missing + ": svn: E170000: URL '" + Missing + "' doesn't exist"},
      {"open svn://127.0.0.1:1/x; pwd", Local.Utf8() + "\n", "Can't connect to host '127.0.0.1': Connection refused"},
      // The module says why in a warning box: its sentence, then svn's lines.
      {"open " + Trunk + "; open " + Trunk + "/missing; pwd",
       "\nsvn: warning: W160013: Path '/trunk/missing' not found\n"
       "svn: E200009: Could not list all targets because some targets don't exist\nend\n" + Trunk + "\n",
       "vantel: open: cannot list " + Trunk + "/missing"},
      {"open " + Trunk + "; cd bytes.bin; pwd", Trunk + "\n", "vantel: cd: not a folder: bytes.bin\n"},
  };
  for (const auto& C : Cases) {
    std::istringstream In;
    std::ostringstream ProgramOut, ProgramErr;
    int Status = VantelMain({"--plugin", hosttest::PluginFile(), "-c", C.Script, Local.Utf8()}, In, ProgramOut,
                            ProgramErr, false);
    EXPECT_EQ(Status, 1) << C.Script;
    // What follows the box's header and sentence.
    const std::string Out = ProgramOut.str();
    const std::size_t Box = Out.find("message\tQuillpost\t48\n");
    const std::size_t Sentence = Box == std::string::npos ? 0 : Out.find('\n', Box + 21);
    EXPECT_EQ(Out.substr(Box == std::string::npos ? 0 : Sentence + 1), C.Out) << C.Script;
    EXPECT_NE(ProgramErr.str().find(C.Said), std::string::npos) << C.Script << "\n" << ProgramErr.str();
  }
}

}  // namespace
