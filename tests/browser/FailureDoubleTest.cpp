// The failure box of each repository operation against the svn test double,
// on both systems (POSIX: the program's export table records the boxes;
// Windows: a hook records the real ones): the errors the Windows client
// writes, a missing svn, one the system cannot start, and a cancel, which
// shows none.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "BrowserTestSupport.h"
#include "browser/ListingXml.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "frame/WideString.h"
#include "runner/Process.h"
#include "support/MessageBoxes.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::OpenRepositoryUtf8;

const char kUrl[] = "svn://server/repo/trunk";
const std::string kListing = "when ls --xml\n" + qptest::OutStep(qptest::XmlListing(kUrl, {{"a.txt", false, 12}})) +
                             "when ls\nout trunk/\\n\nwhen cat\nout whole\n";

// Each operation on a repository that listed while the server answered.
struct TOperation {
  const char* Name;
  void (*Run)(IRepository& Repo, const fs::path& Folder);
};
const TOperation kOperations[] = {
    {"refresh", [](IRepository& Repo, const fs::path&) { Repo.Refresh(); }},
    {"read",
     [](IRepository& Repo, const fs::path&) {
       const TFileItem Item = ItemNamed(u"a.txt");
       AnsiRef Content = nullptr;
       Repo.ReadContent(&Item, &Content);
       EXPECT_EQ(AnsiLength(Content), 0u);
       AnsiRelease(Content);
     }},
    {"copy",
     [](IRepository& Repo, const fs::path& Folder) {
       const TFileItem Item = ItemNamed(u"a.txt");
       Repo.CopyFileTo(&Item, WideString(Folder.u16string()).Get());
       EXPECT_TRUE(fs::is_empty(Folder));
     }},
    {"open", [](IRepository&, const fs::path&) { EXPECT_FALSE(OpenRepositoryUtf8(std::string(kUrl) + "/sub")->IsListed()); }},
};

// The one box each operation showed: its text, or, when there was not exactly
// one, their count and each one's caption and text, so that a failure says
// which boxes came.
std::string OnlyBox() {
  const auto& Boxes = qptest::RecordedBoxes();
  if (Boxes.size() != 1) {
    std::string Note = std::to_string(Boxes.size()) + " boxes";
    for (const qptest::TRecordedBox& Box : Boxes)
      Note += "\n[" + WideToUtf8(Box.Caption) + "] " + WideToUtf8(Box.Text);
    return Note;
  }
  EXPECT_EQ(Boxes[0].Caption, u"Quillpost");
  return WideToUtf8(Boxes[0].Text);
}

TEST(FailureDouble, EachOperationShowsOneBoxWithTheCauseAndSvnsLines) {
  const struct {
    const char* Name;
    const char* Errors;  // what every failing run writes; empty: svn is not found, or cannot start
    TFailureCause Cause;
    const char* Reason = nullptr;  // svn cannot start: the system's number after its reason
  } Causes[] = {
      {"Windows: connection refused",
       "svn: E170013: Unable to connect to a repository at URL 'svn://server/repo'\\r\\n"
       "svn: E730061: Can't connect to host 'server': No connection could be made\\r\\n",
       TFailureCause::CannotConnect},
      {"Windows: unknown host",
       "svn: E170013: Unable to connect to a repository at URL 'svn://server/repo'\\r\\n"
       "svn: E731001: No such host is known.\\r\\n",
       TFailureCause::CannotConnect},
      {"moved or deleted",
       "svn: warning: W160013: Path '/trunk/a.txt' not found\\r\\n"
       "svn: E200009: Could not cat all targets because some targets don't exist\\r\\n",
       TFailureCause::NoSuchPath},
      {"no svn", "", TFailureCause::SvnMissing},
      // Found, but not started: never "not found" (ERROR_BAD_EXE_FORMAT, ENOEXEC).
      {"an svn the system cannot start", "", TFailureCause::CannotStart, QP_WINDOWS ? " (193)" : " (8)"},
  };
  for (const auto& C : Causes) {
    for (const TOperation& Op : kOperations) {
      SCOPED_TRACE(std::string(C.Name) + ": " + Op.Name);
      qptest::TSvnDouble Svn;
      Svn.Scenario(kListing);
      TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
      ASSERT_TRUE(Repo->IsListed());
      const fs::path Folder = fs::u8path(Svn.PathIn("copies"));
      fs::create_directories(Folder);
      qptest::RecordedBoxes().clear();
      if (*C.Errors) {
        Svn.Scenario(std::string("when\nerr ") + C.Errors + "\nexit 1\n");
      } else if (C.Reason) {
        Svn.WithBrokenSvn();
      } else {
        Svn.WithoutSvn();
      }
      Op.Run(*Repo.Get(), Folder);
      Svn.WithSvn();
      const std::string Text = OnlyBox();
      EXPECT_EQ(Text.find(WideToUtf8(FailureSentence(C.Cause))), 0u) << Text;
      if (*C.Errors) {
        EXPECT_NE(Text.find("\r\n\r\nsvn: "), std::string::npos) << Text;
      } else {
        if (C.Reason) {
          // The system's reason after a blank line, then its number.
          const std::string Sentence = WideToUtf8(FailureSentence(C.Cause));
          EXPECT_EQ(Text.substr(Sentence.size(), 4), "\r\n\r\n") << Text;
          EXPECT_GT(Text.size(), Sentence.size() + 4 + std::strlen(C.Reason)) << Text;
          EXPECT_EQ(Text.substr(Text.size() - std::strlen(C.Reason)), C.Reason) << Text;
        }
        // An svn that is back on the search path is found at the next operation.
        const TFileItem Item = ItemNamed(u"a.txt");
        AnsiRef Content = nullptr;
        Repo->ReadContent(&Item, &Content);
        EXPECT_EQ(AnsiView(Content), "whole");
        AnsiRelease(Content);
        EXPECT_EQ(qptest::RecordedBoxes().size(), 1u);
      }
    }
  }
}

// A folder of more entries than the host can hold: the run ends as the
// listing passes the bound, nothing is shown, and the box says why. A
// folder of exactly the bound lists.
TEST(FailureDouble, AFolderTooLargeForTheHostFailsWithItsOwnBox) {
  const std::string Entry =
      "<entry kind=\"file\"><name>f</name><size>1</size><commit revision=\"1\"><author>a</author>"
      "<date>2026-01-01T00:00:00.000000Z</date></commit></entry>\\n";
  for (const std::int32_t Entries : {kMostEntriesShown, kMostEntriesShown + 1}) {
    SCOPED_TRACE(Entries);
    qptest::TSvnDouble Svn;
    Svn.Scenario("when ls --xml\nout <?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<lists>\\n<list path=\"" +
                 std::string(kUrl) + "\">\\n\nout-repeat " + std::to_string(Entries) + " " + Entry +
                 "\nout </list>\\n</lists>\\n\nwhen ls\nout trunk/\\n\n");
    qptest::RecordedBoxes().clear();
    TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
    if (Entries == kMostEntriesShown) {
      EXPECT_TRUE(Repo->IsListed());
      EXPECT_EQ(Repo->GetCount(), Entries);
      EXPECT_TRUE(qptest::RecordedBoxes().empty());
      continue;
    }
    EXPECT_FALSE(Repo->IsListed());
    EXPECT_EQ(Repo->GetCount(), 0);
    EXPECT_EQ(OnlyBox(), WideToUtf8(FailureSentence(TFailureCause::TooLarge)));
  }
}

std::string gMark;
bool MarkExists() { return fs::exists(fs::u8path(gMark)); }

TEST(FailureDouble, ACancelledOperationShowsNoBox) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(kListing);
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  gMark = Svn.PathIn("stalled");
  Svn.Scenario("when\nerr svn: E170013: Unable to connect\\n\nmark " + gMark + "\nhang\n");
  const TCancelCheck Previous = SetCancelCheck(MarkExists);
  for (const TOperation& Op : kOperations) {
    SCOPED_TRACE(Op.Name);
    fs::remove(fs::u8path(gMark));
    qptest::RecordedBoxes().clear();
    const fs::path Folder = fs::u8path(Svn.PathIn("copies"));
    fs::create_directories(Folder);
    Op.Run(*Repo.Get(), Folder);
    EXPECT_TRUE(qptest::RecordedBoxes().empty());
  }
  SetCancelCheck(Previous);
}

}  // namespace
}  // namespace qp
