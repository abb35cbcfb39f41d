// The repository statistics command, with a stand-in svn and with the real one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "FakeHost.h"
#include "DoubleScenario.h"
#include "SvnTree.h"
#include "commands/NumberFormat.h"
#include "commands/RepositoryInfoAction.h"
#include "commands/SVNObserver.h"
#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "runner/Process.h"

namespace cmdtest {
namespace {

class RepositoryInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.Reset();
    qp::PrepareNumberFormat();  // a comma in C.UTF-8
  }
  bool Execute(const std::string& Folder) {
    Host.Show(new TFakeRepository({}, qp::Utf8ToWide(Folder)));
    qp::TRef<qp::IAction> Action(new qp::TSVNRepositoryInfoAction(Observer.Get()));
    return Action->Execute();
  }
  qp::TRef<qp::TSVNObserver> Observer{new qp::TSVNObserver()};
};

const char kInfo[] = "Path: .\r\nURL: svn://server/repo/trunk\r\nRevision: 7\r\n";
const std::string kInfoXml = qptest::XmlInfo("dir", "svn://server/repo/trunk");

// The two info runs: the XML form's case first, since a case matches the
// words a call begins with.
std::string InfoCases(int InfoCode = 0, const std::string& ErrorOutput = {}) {
  return DoubleCase("info --xml", kInfoXml, InfoCode, ErrorOutput) + DoubleCase("info", kInfo, InfoCode, ErrorOutput);
}

TEST_F(RepositoryInfoTest, ShowsTheInfoOutputAndTheFigures) {
  qptest::TSvnDouble Svn;
  qptest::TXmlEntry Disk("disk.img", false, 5000000000LL);
  Disk.LockOwner = "builder";
  Svn.Scenario(InfoCases() +
               DoubleCase("list --xml -R", qptest::XmlListing(".", {Disk, {"half.img", false, 2147483648LL},
                                                                    {"images", true}, {"images/a.png", false, 1024}})));
  EXPECT_TRUE(Execute("/tmp"));
  ASSERT_EQ(Host.Boxes.size(), 1u);
  const TShownBox& Box = Host.Boxes[0];
  EXPECT_EQ(Utf8(Box.Text), std::string(kInfo) + "Files: 3\r\nDirectories: 1\r\nTotal Size: 7,147,484,672\r\n");
  EXPECT_EQ(Box.Caption, u"リポジトリの情報");
  EXPECT_EQ(Box.Style, 64u);
  EXPECT_EQ(Box.Owner, Host.ActiveWindow);
  EXPECT_EQ(Svn.CallLines(), (std::vector<std::string>{"info", "info --xml", "list --xml -R"}));
  for (const auto& Call : Svn.Calls()) EXPECT_EQ(Call.Folder, "/tmp");
}

struct TRunCase {
  const char* Name;
  int InfoCode;
  int ListCode;
  std::string ErrorOutput;
  bool Result;
  std::vector<std::string> Calls;
  qp::TFailureCause Cause;  // of the warning box, when the result is false
};

TEST_F(RepositoryInfoTest, AFailedRunSaysWhyInOneBox) {
  const TRunCase Cases[] = {
      {"info fails: no second run", 1, 0, "svn: E155007: not a working copy\n", false, {"info"},
       qp::TFailureCause::Unknown},
      {"list fails", 0, 1, "svn: E170000: no such path\n", false, {"info", "info --xml", "list --xml -R"},
       qp::TFailureCause::NoSuchPath},
      {"warnings with exit code 0", 0, 0, "svn: warning: W155010\n", true, {"info", "info --xml", "list --xml -R"},
       qp::TFailureCause::Unknown},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host.Reset();
    qptest::TSvnDouble Svn;
    Svn.Scenario(InfoCases(C.InfoCode, C.ErrorOutput) +
                 DoubleCase("list --xml -R", qptest::XmlListing(".", {}), C.ListCode, C.ErrorOutput));
    EXPECT_EQ(Execute("/tmp"), C.Result);
    ASSERT_EQ(Host.Boxes.size(), 1u);
    EXPECT_EQ(Svn.CallLines(), C.Calls);
    if (C.Result) {
      EXPECT_EQ(Utf8(Host.Boxes[0].Text), std::string(kInfo) + "Files: 0\r\nDirectories: 0\r\nTotal Size: 0\r\n");
    } else {
      // The cause's sentence, then svn's own lines.
      EXPECT_EQ(Host.Boxes[0].Text, qp::FailureText(C.Cause, C.ErrorOutput));
      EXPECT_EQ(Host.Boxes[0].Caption, u"Quillpost");
      EXPECT_EQ(Host.Boxes[0].Style, 0x30u);
      EXPECT_EQ(Host.Boxes[0].Owner, Host.ActiveWindow);
    }
  }
}

TEST_F(RepositoryInfoTest, NoSvnOnThePathSaysWhereItWasLookedFor) {
  const char* Saved = getenv("PATH");
  const std::string Path = Saved ? Saved : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(Execute("/tmp"));
  setenv("PATH", Path.c_str(), 1);
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text, qp::FailureSentence(qp::TFailureCause::SvnMissing));
  EXPECT_NE(Utf8(Host.Boxes[0].Text).find("PATH"), std::string::npos);
}

// A cancel while the recursive listing stalls (the double leaves a mark and
// hangs; the check answers yes once the mark is there): no box, no figures.
std::string gStallMark;
bool StallMarked() { return access(gStallMark.c_str(), F_OK) == 0; }

TEST_F(RepositoryInfoTest, ACancelledListingShowsNothing) {
  qptest::TSvnDouble Svn;
  gStallMark = Svn.PathIn("stalled");
  const std::string Xml = qptest::XmlListing(".", {{"a.txt", false, 12}});
  Svn.Scenario(InfoCases() + "when list --xml -R\n" + qptest::OutStep(Xml.substr(0, Xml.find("</list>"))) + "mark " +
               gStallMark + "\nhang\n");
  const qp::TCancelCheck Previous = qp::SetCancelCheck(StallMarked);
  EXPECT_FALSE(Execute("/tmp"));
  qp::SetCancelCheck(Previous);
  EXPECT_TRUE(Host.Boxes.empty());
  EXPECT_EQ(Svn.CallLines(), (std::vector<std::string>{"info", "info --xml", "list --xml -R"}));
}

// A listing that does not read whole (malformed, cut short, the text form)
// shows no figures at all, only the box that says the run failed.
TEST_F(RepositoryInfoTest, AListingThatDoesNotReadWholeShowsNoFigures) {
  const std::string Xml = qptest::XmlListing(".", {{"a.txt", false, 12}, {"d", true}});
  for (const std::string& Listing : {Xml.substr(0, Xml.size() / 2), std::string("      7 alice   12 Jan  2  2024 a.txt\n"),
                                     std::string()}) {
    Host.Reset();
    qptest::TSvnDouble Svn;
    Svn.Scenario(InfoCases() + DoubleCase("list --xml -R", Listing));
    EXPECT_FALSE(Execute("/tmp")) << Listing;
    ASSERT_EQ(Host.Boxes.size(), 1u);
    EXPECT_EQ(Host.Boxes[0].Text, qp::FailureText(qp::TFailureCause::Unknown, ""));
  }
}

// A real tree: small files, a locked file, nested and empty directories,
// under several locales and translations of the client.
TEST_F(RepositoryInfoTest, FiguresOfARealTreeMatchTheClientsXmlListing) {
  TSvnTree Tree;
  Tree.Write("readme.txt", "hello\n");
  Tree.Write("tiny", "x");
  Tree.Write("big.bin", std::string(10240, 'b'));
  Tree.Write("locked.dat", std::string(300, 'l'));
  Tree.Write("src/main.c", "int main() { return 0; }\n");
  Tree.Write("src/lib/deep/util.c", std::string(123456, 'u'));
  Tree.Write("資料/メモ.txt", "メモ");
  Tree.MakeFolder("empty");
  Tree.Commit();
  Tree.Lock("locked.dat");

  const char* Saved = getenv("LC_ALL");
  const std::string SavedLocale = Saved ? Saved : "";
  // Under the locales, and translated: a translated svn writes its text form
  // in its own words, its XML as any other.
  const struct {
    const char* Locale;
    const char* Language;
  } Clients[] = {{"C.UTF-8", ""}, {"ja_JP.UTF-8", ""}, {"C", ""}, {"C.UTF-8", "de"}, {"C.UTF-8", "fr"}, {"C.UTF-8", "nb"}};
  for (const auto& Client : Clients) {
    SCOPED_TRACE(std::string(Client.Locale) + " " + Client.Language);
    Host.Reset();
    setenv("LC_ALL", Client.Locale, 1);  // for the svn runs; this process keeps its own
    setenv("LANGUAGE", Client.Language, 1);
    const std::string Info = RunTool({"svn", "info"}, Tree.WorkingCopy());
    // The fixture's figures: 6 + 1 + 10240 + 300 + 25 + 123456 + 6 bytes in
    // seven files; src, src/lib, src/lib/deep, 資料 and empty. The client's
    // XML listing agrees.
    const TXmlFigures Xml = XmlFigures(Tree.WorkingCopy());
    EXPECT_EQ(Xml.Files, 7);
    EXPECT_EQ(Xml.Directories, 5);
    EXPECT_EQ(Xml.TotalSize, 134034);

    ASSERT_TRUE(Execute(Tree.WorkingCopy()));
    ASSERT_EQ(Host.Boxes.size(), 1u);
    const std::string Expected = Info + "Files: 7\r\nDirectories: 5\r\nTotal Size: 134,034\r\n";
    EXPECT_EQ(Utf8(Host.Boxes[0].Text), Expected);
  }
  setenv("LC_ALL", SavedLocale.c_str(), 1);
  unsetenv("LANGUAGE");
}

}  // namespace
}  // namespace cmdtest
