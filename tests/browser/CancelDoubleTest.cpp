// A cancel that arrives while svn stalls, as each caller of the runner sees
// it: the double writes part of its answer, leaves a mark and hangs; the
// cancel check answers yes once the mark is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "BrowserTestSupport.h"
#include "frame/AnsiString.h"
#include "frame/WideString.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::OpenRepositoryUtf8;

std::string gMark;  // the file whose existence cancels
bool MarkExists() { return fs::exists(fs::u8path(gMark)); }

class CancelDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    gMark = Svn.PathIn("stalled");
    Previous = SetCancelCheck(MarkExists);
  }
  void TearDown() override { SetCancelCheck(Previous); }
  // Steps that write Partial, then stall until cancelled.
  std::string Stall(const std::string& Partial) const {
    return "out " + Partial + "\nmark " + gMark + "\nhang\n";
  }
  qptest::TSvnDouble Svn;
  TCancelCheck Previous = nullptr;
};

TEST_F(CancelDouble, ACancelledListingIsUnlisted) {
  // The part that came before the cancel holds whole entries; it is no listing.
  const std::string Xml = qptest::XmlListing("svn://server/repo/trunk", {{"a.txt", false, 12}, {"b.txt", false, 3}});
  Svn.Scenario("when ls --xml\n" + Stall(qptest::ScenarioText(Xml.substr(0, Xml.find("<entry", Xml.find("b.txt") - 40)))) +
               "when ls\nout trunk/\\n\n");
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo/trunk");
  EXPECT_FALSE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCount(), 0);
}

TEST_F(CancelDouble, ACancelledReadAnswersEmptyText) {
  Svn.Scenario("when ls --xml\n" + qptest::OutStep(qptest::XmlListing("svn://server/repo", {})) + "when ls\nwhen cat\n" +
               Stall("the first part"));
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
  ASSERT_TRUE(Repo->IsListed());
  const TFileItem Item = ItemNamed(u"a.txt");
  AnsiRef Content = nullptr;
  Repo->ReadContent(&Item, &Content);
  EXPECT_EQ(AnsiView(Content), "");
  AnsiRelease(Content);
}

TEST_F(CancelDouble, ACancelledCopyLeavesTheFolderAsItWas) {
  Svn.Scenario("when ls --xml\n" + qptest::OutStep(qptest::XmlListing("svn://server/repo", {})) + "when ls\nwhen cat\n" +
               Stall("the first part"));
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
  const fs::path Folder = fs::u8path(Svn.PathIn("copies"));
  fs::create_directories(Folder);
  std::ofstream(Folder / "keep.txt", std::ios::binary) << "precious";
  const WideString Target(Folder.u16string());
  for (const char16_t* Name : {u"keep.txt", u"fresh.txt"}) {
    fs::remove(fs::u8path(gMark));
    const TFileItem Item = ItemNamed(Name);
    Repo->CopyFileTo(&Item, Target.Get());
  }
  std::set<std::string> Names;
  for (const auto& E : fs::directory_iterator(Folder)) Names.insert(E.path().filename().u8string());
  EXPECT_EQ(Names, std::set<std::string>{"keep.txt"});  // no temporary file either
  std::ifstream In(Folder / "keep.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "precious");
}

}  // namespace
}  // namespace qp
