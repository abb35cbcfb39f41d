// Stepping through folders at one run a step, the memory of listable URLs
// behind it, and reads that did not end well. Against the svn test double, so
// on both builds.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "browser/ListableUrls.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/ExtensionParts.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using test::ChildOf;
using test::ItemNamed;
using test::OpenRepositoryUtf8;
using test::ParentOf;
using namespace std::chrono_literals;

TEST(ListableUrls, BoundedInNumberAndTime) {
  TListableUrls urls(3, 10min);
  const TListableUrls::TClock::time_point t0{};
  urls.Remember(u"svn://h/a", t0);
  urls.Remember(u"svn://h/b/", t0 + 1s);  // one final "/" does not count
  urls.Remember(u"svn://h/c", t0 + 2s);
  urls.Remember(u"svn://h/a", t0 + 3s);  // listed again: now the youngest
  urls.Remember(u"svn://h/d", t0 + 4s);  // full: the oldest, b, makes room
  EXPECT_EQ(urls.Size(), 3u);
  EXPECT_FALSE(urls.Knows(u"svn://h/b", t0 + 5s));
  EXPECT_TRUE(urls.Knows(u"svn://h/a/", t0 + 5s));
  EXPECT_TRUE(urls.Knows(u"svn://h/c", t0 + 2s + 10min - 1s));
  EXPECT_FALSE(urls.Knows(u"svn://h/c", t0 + 2s + 10min));  // gone with its time
  EXPECT_EQ(urls.Size(), 2u);
  urls.Forget(u"svn://h/d/");
  EXPECT_FALSE(urls.Knows(u"svn://h/d", t0 + 5s));
  EXPECT_FALSE(urls.Knows(u"svn://h/A", t0 + 5s));  // URLs compare exactly
  urls.Clear();
  EXPECT_EQ(urls.Size(), 0u);
}

TEST(Navigation, AStepCostsOneRunAndAFailedListingIsForgotten) {
  qptest::TSvnDouble svn;
  svn.Scenario(
      "when ls --xml svn://server/repo/trunk/src/gone@\nerr svn: E160013: path not found\\n\nexit 1\n"
      "when ls svn://server/repo/trunk/src/gone@\nerr svn: E160013: path not found\\n\nexit 1\n"
      "when ls --xml\n" +
      qptest::OutStep(qptest::XmlListing("svn://server/repo/trunk", {{"keep.txt", false, 12}})) +
      "when ls\nout trunk/\\n\n");
  TRef<IRepository> trunk = OpenRepositoryUtf8("svn://server/repo/trunk");
  EXPECT_EQ(svn.CallLines(), (std::vector<std::string>{"ls svn://server/repo@", "ls --xml svn://server/repo/trunk@"}));
  svn.ClearCalls();

  // Into a folder, into its folder, up, up: each step one listing.
  TRef<IRepository> src = ChildOf(*trunk.Get(), u"src");
  TRef<IRepository> deep = ChildOf(*src.Get(), u"deep");
  TRef<IRepository> back = ParentOf(*deep.Get());
  TRef<IRepository> top = ParentOf(*back.Get());
  EXPECT_EQ(svn.CallLines(),
            (std::vector<std::string>{"ls --xml svn://server/repo/trunk/src@", "ls --xml svn://server/repo/trunk/src/deep@",
                                      "ls --xml svn://server/repo/trunk/src@", "ls --xml svn://server/repo/trunk@"}));
  for (IRepository* r : {src.Get(), deep.Get(), back.Get(), top.Get()}) {
    EXPECT_TRUE(r->IsListed());
    EXPECT_EQ(r->GetCount(), 1);
    EXPECT_EQ(r->GetCapabilities(), 5);
  }
  svn.ClearCalls();

  // A folder whose listing fails is forgotten: a step below it probes again.
  TRef<IRepository> gone = ChildOf(*src.Get(), u"gone");
  EXPECT_FALSE(gone->IsListed());
  TRef<IRepository> below = ChildOf(*gone.Get(), u"x");
  EXPECT_EQ(svn.CallLines(),
            (std::vector<std::string>{"ls --xml svn://server/repo/trunk/src/gone@", "ls svn://server/repo/trunk/src/gone@",
                                      "ls --xml svn://server/repo/trunk/src/gone/x@"}));
  EXPECT_EQ(below->GetCapabilities(), 1);
}

TEST(Navigation, AFailedRefreshForgetsItsFolder) {
  qptest::TSvnDouble svn;
  svn.Scenario("when ls --xml\n" + qptest::OutStep(qptest::XmlListing("svn://server/repo/trunk", {})) +
               "when ls\nout x\\n\n");
  TRef<IRepository> trunk = OpenRepositoryUtf8("svn://server/repo/trunk");
  ASSERT_TRUE(trunk->IsListed());
  svn.Scenario("when ls --xml\nexit 1\nwhen ls\nexit 1\n");
  trunk->Refresh();
  EXPECT_FALSE(trunk->IsListed());
  svn.ClearCalls();
  TRef<IRepository> child = OpenRepositoryUtf8("svn://server/repo/trunk/src");
  EXPECT_EQ(svn.CallLines(),
            (std::vector<std::string>{"ls svn://server/repo/trunk@", "ls --xml svn://server/repo/trunk/src@"}));
  EXPECT_EQ(child->GetCapabilities(), 1);
}

TEST(RepositoryContent, ARunThatDidNotExitWithZeroReadsAsEmpty) {
  const struct {
    const char* Steps;
    std::string Content;
  } cases[] = {
      {"out partial\nerr svn: E210002: Network connection closed unexpectedly\\n\nexit 1", ""},
      {"out-pattern 995328\nsignal 9", ""},
      {"out-pattern 1000\ncrash", ""},
      {"out whole\nerr svn: warning: W000000: odd\\n", "whole"},  // exit 0: standard error does not matter
  };
  for (const auto& c : cases) {
    qptest::TSvnDouble svn;
    svn.Scenario(std::string("when ls --xml\nwhen ls\nwhen cat\n") + c.Steps + "\n");
    TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
    const TFileItem item = ItemNamed(u"big.bin");
    AnsiRef content = AnsiAlloc("stale", 5);
    repo->ReadContent(&item, &content);
    EXPECT_EQ(AnsiView(content), c.Content) << c.Steps;
    AnsiRelease(content);
  }
}

}  // namespace
}  // namespace qp
