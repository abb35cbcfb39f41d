// Stepping through folders at one run a step, the memory of listable URLs
// behind it, and reads that did not end well. Against the svn test double, so
// on both builds.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "browser/ListableUrls.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/ExtensionParts.h"
#include "support/ProbeOrder.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using test::ChildOf;
using test::ItemNamed;
using test::OpenRepositoryUtf8;
using test::ParentOf;
using namespace std::chrono_literals;

// Times are passed in rather than read from a clock, so expiry is checked without waiting. The
// memory here holds three URLs for ten minutes each.
TEST(ListableUrls, BoundedInNumberAndTime) {
  TListableUrls Urls(3, 10min);
  const TListableUrls::TClock::time_point T0{};
  Urls.Remember(u"svn://h/a", T0);
  Urls.Remember(u"svn://h/b/", T0 + 1s);  // one final "/" does not count
  Urls.Remember(u"svn://h/c", T0 + 2s);
  Urls.Remember(u"svn://h/a", T0 + 3s);  // listed again: now the youngest
  Urls.Remember(u"svn://h/d", T0 + 4s);  // full: the oldest, b, makes room
  EXPECT_EQ(Urls.Size(), 3u);
  EXPECT_FALSE(Urls.Knows(u"svn://h/b", T0 + 5s));
  EXPECT_TRUE(Urls.Knows(u"svn://h/a/", T0 + 5s));
  // The limit itself is already too late: c was remembered at two seconds, so it is known at 10
  // min 1 s and no longer at 10 min 2 s.
  EXPECT_TRUE(Urls.Knows(u"svn://h/c", T0 + 2s + 10min - 1s));
  EXPECT_FALSE(Urls.Knows(u"svn://h/c", T0 + 2s + 10min));  // gone with its time
  // The expired c no longer counts towards the size, which leaves a and d.
  EXPECT_EQ(Urls.Size(), 2u);
  Urls.Forget(u"svn://h/d/");
  // Five seconds is well within d's ten minutes, so only Forget can explain the miss.
  EXPECT_FALSE(Urls.Knows(u"svn://h/d", T0 + 5s));
  EXPECT_FALSE(Urls.Knows(u"svn://h/A", T0 + 5s));  // URLs compare exactly
  Urls.Clear();
  EXPECT_EQ(Urls.Size(), 0u);
}

TEST(Navigation, AStepCostsOneRunAndAFailedListingIsForgotten) {
  qptest::TSvnDouble Svn;
  // The "@" that ends the two URLs for gone keeps them from matching gone/x, whose listing gets
  // the general answer.
  Svn.Scenario(
      "when ls --xml svn://server/repo/trunk/src/gone@\nerr svn: E160013: path not found\\n\nexit 1\n"
      "when ls svn://server/repo/trunk/src/gone@\nerr svn: E160013: path not found\\n\nexit 1\n"
      "when ls --xml\n" +
      qptest::OutStep(qptest::XmlListing("svn://server/repo/trunk", {{"keep.txt", false, 12}})) +
      "when ls\nout trunk/\\n\n");
  TRef<IRepository> Trunk = OpenRepositoryUtf8("svn://server/repo/trunk");
  // Listing and probe start together and may be logged in either order, so the calls go through
  // ProbesBeside before they are compared.
  EXPECT_EQ(qptest::ProbesBeside(Svn.CallLines()), (std::vector<std::string>{"ls svn://server/repo@", "ls --xml svn://server/repo/trunk@"}));
  Svn.ClearCalls();

  // Into a folder, into its folder, up, up: each step one listing.
  TRef<IRepository> Src = ChildOf(*Trunk.Get(), u"src");
  // No step needs a probe, because the parent of each folder is already known to list: trunk and
  // src from their own listings, and repo, the parent of Top, from the probe of the first open.
  TRef<IRepository> Deep = ChildOf(*Src.Get(), u"deep");
  TRef<IRepository> Back = ParentOf(*Deep.Get());
  TRef<IRepository> Top = ParentOf(*Back.Get());
  EXPECT_EQ(qptest::ProbesBeside(Svn.CallLines()),
            (std::vector<std::string>{"ls --xml svn://server/repo/trunk/src@", "ls --xml svn://server/repo/trunk/src/deep@",
                                      "ls --xml svn://server/repo/trunk/src@", "ls --xml svn://server/repo/trunk@"}));
  for (IRepository* r : {Src.Get(), Deep.Get(), Back.Get(), Top.Get()}) {
    EXPECT_TRUE(r->IsListed());
    EXPECT_EQ(r->GetCount(), 1);
    // 5 is reported when the parent is known to list, 1 when it is not.
    EXPECT_EQ(r->GetCapabilities(), 5);
  }
  Svn.ClearCalls();

  // A folder whose listing fails is forgotten: a step below it probes again.
  TRef<IRepository> Gone = ChildOf(*Src.Get(), u"gone");
  EXPECT_FALSE(Gone->IsListed());
  // The failed listing left gone unknown, so this open has to probe it. That probe fails too,
  // hence the 1 below.
  TRef<IRepository> Below = ChildOf(*Gone.Get(), u"x");
  EXPECT_EQ(qptest::ProbesBeside(Svn.CallLines()),
            (std::vector<std::string>{"ls --xml svn://server/repo/trunk/src/gone@", "ls svn://server/repo/trunk/src/gone@",
                                      "ls --xml svn://server/repo/trunk/src/gone/x@"}));
  EXPECT_EQ(Below->GetCapabilities(), 1);
}

TEST(Navigation, AFailedRefreshForgetsItsFolder) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when ls --xml\n" + qptest::OutStep(qptest::XmlListing("svn://server/repo/trunk", {})) +
               "when ls\nout x\\n\n");
  TRef<IRepository> Trunk = OpenRepositoryUtf8("svn://server/repo/trunk");
  // An empty folder still counts as listed, so trunk is remembered at this point.
  ASSERT_TRUE(Trunk->IsListed());
  Svn.Scenario("when ls --xml\nexit 1\nwhen ls\nexit 1\n");
  // Were trunk still remembered after this failure, the open of src below would skip its probe and
  // report 5.
  Trunk->Refresh();
  EXPECT_FALSE(Trunk->IsListed());
  Svn.ClearCalls();
  TRef<IRepository> Child = OpenRepositoryUtf8("svn://server/repo/trunk/src");
  EXPECT_EQ(qptest::ProbesBeside(Svn.CallLines()),
            (std::vector<std::string>{"ls svn://server/repo/trunk@", "ls --xml svn://server/repo/trunk/src@"}));
  EXPECT_EQ(Child->GetCapabilities(), 1);
}

TEST(RepositoryContent, ARunThatDidNotExitWithZeroReadsAsEmpty) {
  // Output written before a failed exit, a signal or a crash is dropped whole, so a truncated file
  // can't pass for a complete one.
  const struct {
    const char* Steps;
    std::string Content;
  } Cases[] = {
      {"out partial\nerr svn: E210002: Network connection closed unexpectedly\\n\nexit 1", ""},
      {"out-pattern 995328\nsignal 9", ""},
      {"out-pattern 1000\ncrash", ""},
      {"out whole\nerr svn: warning: W000000: odd\\n", "whole"},  // exit 0: standard error does not matter
  };
  for (const auto& c : Cases) {
    qptest::TSvnDouble Svn;
    Svn.Scenario(std::string("when ls --xml\nwhen ls\nwhen cat\n") + c.Steps + "\n");
    TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
    const TFileItem Item = ItemNamed(u"big.bin");
    // Starting from a non-empty string shows that a failed read replaces the old content with an
    // empty one instead of leaving it in place.
    AnsiRef Content = AnsiAlloc("stale", 5);
    Repo->ReadContent(&Item, &Content);
    EXPECT_EQ(AnsiView(Content), c.Content) << c.Steps;
    AnsiRelease(Content);
  }
}

}  // namespace
}  // namespace qp
