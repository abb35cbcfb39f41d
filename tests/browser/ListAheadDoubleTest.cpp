// The folders one step away, listed in the background, against the svn test
// double (both builds): a step into one of them runs nothing and shows what a
// fresh listing shows; the kept listing lasts its time, refresh always runs;
// a step into a folder whose background run is slow costs no more than a
// fresh run; nothing runs and no file is left after a cancel or at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "BrowserTestSupport.h"
#include "ProcessTable.h"
#include "browser/ListAhead.h"
#include "browser/ListingCache.h"
#include "frame/CodePage.h"
#include "runner/Process.h"
#include "runner/ShellHelpers.h"
#include "support/MessageBoxes.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

using test::ChildOf;
using test::OpenRepositoryUtf8;
using test::ParentOf;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kRoot = "svn://server/repo/trunk";

// A test's own clock for the listings' ages: the system's plus what the test
// let pass.
Clock::duration gPassed{};
Clock::time_point TestNow() { return Clock::now() + gPassed; }

// The folders of a made-up repository and what each lists; the scenario
// answers "ls --xml" for any number of them in one call, "ls" (the probe) for
// any URL. Folders named in Slow take that long; those in Refused are
// refused for want of a login.
struct TTree {
  std::map<std::string, std::vector<qptest::TXmlEntry>> Folders;
  std::map<std::string, int> SlowMs;
  std::vector<std::string> Refused;

  std::string Scenario() const {
    std::string Text = "when ls --xml\nout <?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<lists>\\n\neach-target 2\n"
                       "out </lists>\\n\nwhen ls\nout x/\\n\n";
    for (const auto& [Url, Entries] : Folders) {
      Text += "target " + Url + "@\n";
      if (std::find(Refused.begin(), Refused.end(), Url) != Refused.end()) {
        Text += "err svn: E170013: Unable to connect to a repository at URL '" + Url +
                "'\\nsvn: E215004: No more credentials or we tried too many times.\\nAuthentication failed\\n\nexit 1\n";
        continue;
      }
      if (auto Slow = SlowMs.find(Url); Slow != SlowMs.end()) Text += "sleep " + std::to_string(Slow->second) + "\n";
      const std::string Whole = qptest::XmlListing(Url, Entries);
      const std::size_t Begin = Whole.find("<list\n"), End = Whole.rfind("</lists>");
      Text += qptest::OutStep(Whole.substr(Begin, End - Begin));
    }
    return Text;
  }
};

// Names of n folders "d00".."d(n-1)" and one file.
std::vector<qptest::TXmlEntry> FoldersAndAFile(int Folders, const std::string& File = "f.txt") {
  std::vector<qptest::TXmlEntry> Entries;
  for (int I = 0; I < Folders; ++I) Entries.push_back({(I < 10 ? "d0" : "d") + std::to_string(I), true});
  Entries.push_back({File, false, 12});
  return Entries;
}


// The background calls so far: those that name their folders for no prompt.
std::vector<std::string> BackgroundCalls(const qptest::TSvnDouble& Svn) {
  std::vector<std::string> Lines;
  for (const std::string& Line : Svn.CallLines())
    if (Line.find("--non-interactive") != std::string::npos) Lines.push_back(Line);
  return Lines;
}


// What a pane reads of a repository, to compare a kept listing with a fresh one.
struct TSeen {
  bool Listed;
  std::uint8_t Caps;
  std::vector<std::string> Records;
  bool operator==(const TSeen& O) const { return Listed == O.Listed && Caps == O.Caps && Records == O.Records; }
};
TSeen Seen(IRepository& Repo) {
  TSeen S{Repo.IsListed(), Repo.GetCapabilities(), {}};
  for (std::int32_t I = 0; I < Repo.GetCount(); ++I) {
    const TFileItem* Item = Repo.GetItem(I);
    S.Records.emplace_back(reinterpret_cast<const char*>(Item), sizeof(TFileItem));
  }
  return S;
}

class ListAheadTest : public testing::Test {
 protected:
  void SetUp() override {
    gPassed = {};
    SetListingAhead(true);
    FClock = SetListingClock(TestNow);
  }
  void TearDown() override {
    SetListingAhead(false);
    SetListingClock(FClock);
    faulttest::KillDoubleProcesses();
  }
  // Waits until Runs background runs have been made since the calls were
  // last cleared and none goes on (they are taken in at the next call). A
  // process just started may not show as the double yet: the count of its
  // calls comes first.
  bool BackgroundDone(std::size_t Runs) {
    return faulttest::Within(10s, [&] { return BackgroundCalls(Svn).size() >= Runs && faulttest::DoubleProcesses().empty(); });
  }
  qptest::TSvnDouble Svn;
  TListingClock FClock = nullptr;
};

TEST_F(ListAheadTest, AStepIntoAFolderListedAheadRunsNothingAndShowsWhatAFreshListingShows) {
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(20);
  for (int I = 0; I < 20; ++I)
    Tree.Folders[kRoot + "/" + (I < 10 ? "d0" : "d") + std::to_string(I)] = FoldersAndAFile(I % 3, "in" + std::to_string(I));
  Svn.Scenario(Tree.Scenario());
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(Root->IsListed());
  ASSERT_TRUE(BackgroundDone(4));

  // The first sixteen folders, in the listing's order, four to a run, never
  // asking; four runs side by side.
  std::vector<std::string> Expected;
  for (int Run = 0; Run < 4; ++Run) {
    std::string Line = "ls --xml";
    for (int I = Run * 4; I < Run * 4 + 4; ++I) Line += " " + kRoot + "/d" + (I < 10 ? "0" : "") + std::to_string(I) + "@";
    Expected.push_back(Line + " --non-interactive");
  }
  std::vector<std::string> Started = BackgroundCalls(Svn);
  std::sort(Started.begin(), Started.end());
  EXPECT_EQ(Started, Expected);

  // A step into each of them runs nothing; what the pane reads is what a
  // fresh listing gives (records byte for byte, capabilities, listed).
  std::vector<TSeen> Ahead;
  Svn.ClearCalls();
  for (const char* Name : {"d00", "d07", "d15"}) {
    TRef<IRepository> Child = ChildOf(*Root.Get(), Utf8ToWide(Name));
    Ahead.push_back(Seen(*Child.Get()));
    ParentOf(*Child.Get());  // and back up: the listing just left is kept too
  }
  const std::vector<std::string> Calls = Svn.CallLines();
  EXPECT_TRUE(std::none_of(Calls.begin(), Calls.end(), [](const std::string& L) {
    return L.find("--non-interactive") == std::string::npos;
  })) << "a step ran a listing of its own";
  ASSERT_TRUE(BackgroundDone(0));
  SetListingAhead(false);
  std::size_t At = 0;
  for (const char* Name : {"d00", "d07", "d15"}) {
    TRef<IRepository> Fresh = OpenRepositoryUtf8(kRoot + "/" + Name);
    EXPECT_TRUE(Seen(*Fresh.Get()) == Ahead[At++]) << Name;
  }
  EXPECT_EQ(Ahead[0].Records.size(), 1u);
  EXPECT_EQ(Ahead[0].Caps, 5);

  // A folder beyond the sixteenth lists as always.
  SetListingAhead(true);
  Svn.ClearCalls();
  Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(BackgroundDone(4));
  Svn.ClearCalls();
  TRef<IRepository> Late = ChildOf(*Root.Get(), u"d18");
  EXPECT_EQ(Svn.CallLines().front(), "ls --xml " + kRoot + "/d18@");
  EXPECT_EQ(Late->GetCount(), 1);
}

TEST_F(ListAheadTest, AChangeShowsOnceTheKeptListingsTimeHasPassedAndAtOnceOnRefresh) {
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(1);
  Tree.Folders[kRoot + "/d00"] = {{"old.txt", false, 1}};
  Svn.Scenario(Tree.Scenario());
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(BackgroundDone(1));
  // The server changes.
  Tree.Folders[kRoot + "/d00"] = {{"new.txt", false, 2}};
  Svn.Scenario(Tree.Scenario());

  const auto NameIn = [](IRepository& Repo) { return test::NameUtf8(*Repo.GetItem(0)); };
  gPassed = kKeptListingLifetime - 2s;
  EXPECT_EQ(NameIn(*ChildOf(*Root.Get(), u"d00").Get()), "old.txt") << "kept, within its time";
  gPassed = kKeptListingLifetime + 1s;
  TRef<IRepository> Child = ChildOf(*Root.Get(), u"d00");
  EXPECT_EQ(NameIn(*Child.Get()), "new.txt") << "listed anew once its time has passed";

  // Refresh always runs svn, kept listing or not.
  Tree.Folders[kRoot + "/d00"] = {{"newer.txt", false, 3}};
  Svn.Scenario(Tree.Scenario());
  Svn.ClearCalls();
  TRef<test::TTestObserver> Observer(new test::TTestObserver);
  Child->AddObserver(Observer.Get());
  Child->Refresh();
  EXPECT_EQ(Svn.CallLines(), std::vector<std::string>{"ls --xml " + kRoot + "/d00@"});
  EXPECT_EQ(NameIn(*Child.Get()), "newer.txt");
  EXPECT_EQ(Observer->Calls, 1);
  Child->RemoveObserver(Observer.Get());
  // The refreshed listing is the one kept: a step back into it shows it.
  Svn.ClearCalls();
  EXPECT_EQ(NameIn(*ChildOf(*Root.Get(), u"d00").Get()), "newer.txt");
  EXPECT_TRUE(BackgroundCalls(Svn) == Svn.CallLines());
}

// A step into a folder whose background run is far from its end: the run is
// ended and the folder listed at once, not after the run.
TEST_F(ListAheadTest, AStepWhileItsBackgroundRunIsSlowCostsAFreshRun) {
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(2);
  Tree.Folders[kRoot + "/d00"] = {{"a.txt", false, 1}};
  Tree.Folders[kRoot + "/d01"] = {{"b.txt", false, 1}};
  // Slow in the background only: the step's own run answers at once.
  Svn.Scenario("when ls --xml " + kRoot + "/d00@ " + kRoot + "/d01@\nsleep 20000\n" + Tree.Scenario());
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(faulttest::Within(5s, [] { return faulttest::DoubleProcesses().size() == 1; }));
  const auto Before = Clock::now();
  TRef<IRepository> Child = ChildOf(*Root.Get(), u"d01");
  EXPECT_LT(Clock::now() - Before, 5s);
  ASSERT_EQ(Child->GetCount(), 1) << testing::PrintToString(Svn.CallLines());
  EXPECT_EQ(test::NameUtf8(*Child->GetItem(0)), "b.txt");
  EXPECT_TRUE(faulttest::Within(2s, [] { return faulttest::DoubleProcesses().empty(); })) << "the slow run was not ended";
}

// The user's cancel of a foreground run ends the background runs, and none
// starts again; at the module's end (EndListingAhead) nothing is left.
TEST_F(ListAheadTest, NothingRunsAndNoFileIsLeftAfterACancelOrAtTheEnd) {
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(8);
  for (int I = 0; I < 8; ++I) Tree.Folders[kRoot + "/d0" + std::to_string(I)] = {{"x", false, 1}};
  for (int I = 0; I < 8; ++I) Tree.SlowMs[kRoot + "/d0" + std::to_string(I)] = 20000;
  Svn.Scenario("when cat\nsleep 20000\n" + Tree.Scenario());

  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(faulttest::Within(5s, [] { return faulttest::DoubleProcesses().size() == 2; })) << "two runs of four";
  // A read that the user cancels: the background runs end before it starts
  // and stay ended after it.
  static Clock::time_point CancelAt;
  CancelAt = Clock::now() + 300ms;
  const TCancelCheck Previous = SetCancelCheck([] { return Clock::now() >= CancelAt; });
  TFileItem Item = test::ItemNamed(u"f.txt");
  AnsiRef Content = nullptr;
  Root->ReadContent(&Item, &Content);
  AnsiRelease(Content);
  SetCancelCheck(Previous);
  EXPECT_TRUE(faulttest::Within(2s, [] { return faulttest::DoubleProcesses().empty(); }));
  EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());
  EXPECT_TRUE(faulttest::ChildProcesses().empty());

  // Shown again, the runs start again; the module's end ends them.
  Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(faulttest::Within(5s, [] { return faulttest::DoubleProcesses().size() == 2; }));
  EndListingAhead();
  EXPECT_TRUE(faulttest::Within(2s, [] { return faulttest::DoubleProcesses().empty(); }));
  EXPECT_TRUE(faulttest::ChildProcesses().empty());
  EXPECT_TRUE(faulttest::BackgroundRunFiles().empty());
}

// Each list of a background run is filed under the folder its path names,
// whatever order the client wrote them in.
TEST_F(ListAheadTest, EachListIsKeptForTheFolderItsPathNames) {
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(2);
  Tree.Folders[kRoot + "/d00"] = {{"in-d00.txt", false, 1}};
  Tree.Folders[kRoot + "/d01"] = {{"in-d01.txt", false, 1}};
  // The background run, as an svn that answers the second folder first, and
  // writes the URLs in its own canonical form.
  const std::string Reversed = qptest::XmlListing({{"SVN://SERVER/repo/trunk/d01", Tree.Folders[kRoot + "/d01"]},
                                                   {kRoot + "/d00/", Tree.Folders[kRoot + "/d00"]}});
  Svn.Scenario("when ls --xml " + kRoot + "/d00@ " + kRoot + "/d01@ --non-interactive\n" + qptest::OutStep(Reversed) +
               Tree.Scenario());
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(BackgroundDone(1));
  Svn.ClearCalls();
  for (const char* Name : {"d00", "d01"}) {
    TRef<IRepository> Child = ChildOf(*Root.Get(), Utf8ToWide(Name));
    ASSERT_EQ(Child->GetCount(), 1) << Name;
    EXPECT_EQ(test::NameUtf8(*Child->GetItem(0)), std::string("in-") + Name + ".txt");
  }
  EXPECT_TRUE(BackgroundCalls(Svn) == Svn.CallLines()) << "a step ran a listing of its own";
}

// A folder too large to keep is listed once in the background, found too
// large, and not listed ahead again when its parent is shown again; its
// small sibling is.
TEST_F(ListAheadTest, AFolderTooLargeToKeepIsNotListedAheadAgain) {
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(2);
  Tree.Folders[kRoot + "/d00"] = std::vector<qptest::TXmlEntry>(std::size_t(KeptListings().MostEntries()) + 1, {"f"});
  Tree.Folders[kRoot + "/d01"] = {{"small.txt", false, 1}};
  Svn.Scenario(Tree.Scenario());
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(BackgroundDone(1));
  // Looked at by the next call: the large listing is read and dropped.
  TRef<IRepository> Small = ChildOf(*Root.Get(), u"d01");
  EXPECT_EQ(Small->GetCount(), 1);
  Svn.ClearCalls();
  // Shown again (a step up from the small one): nothing runs for either.
  TRef<IRepository> Again = ParentOf(*Small.Get());
  ASSERT_TRUE(faulttest::Within(2s, [] { return faulttest::DoubleProcesses().empty(); }));
  for (const std::string& Line : BackgroundCalls(Svn)) EXPECT_EQ(Line.find("/d00@"), std::string::npos) << Line;
  // A step into it lists it as always, in the foreground.
  Svn.ClearCalls();
  TRef<IRepository> Large = ChildOf(*Again.Get(), u"d00");
  EXPECT_EQ(Large->GetCount(), KeptListings().MostEntries() + 1);
  EXPECT_EQ(Svn.CallLines().front(), "ls --xml " + kRoot + "/d00@");
}

// A step that waits for the background run of its folder hears the user's
// cancel: the step ends there, cancelled, and lists nothing of its own.
TEST_F(ListAheadTest, ACancelWhileAStepWaitsForItsBackgroundRunCancelsTheStep) {
  const std::string Slow = "svn://server/repo/slow";
  TTree Tree;
  Tree.Folders[kRoot] = FoldersAndAFile(1);
  Tree.Folders[kRoot + "/d00"] = {{"a.txt", false, 1}};
  Tree.Folders[Slow] = FoldersAndAFile(1);
  Tree.Folders[Slow + "/d00"] = {{"b.txt", false, 1}};
  Tree.SlowMs[Slow + "/d00"] = 20000;
  Svn.Scenario(Tree.Scenario());
  // A quick run ahead teaches how long a folder takes.
  TRef<IRepository> Root = OpenRepositoryUtf8(kRoot);
  ASSERT_TRUE(BackgroundDone(1));
  ASSERT_EQ(ChildOf(*Root.Get(), u"d00")->GetCount(), 1);

  TRef<IRepository> SlowRoot = OpenRepositoryUtf8(Slow);
  // Its run ahead is under way: its call is logged and it is the one process.
  ASSERT_TRUE(faulttest::Within(5s, [&] {
    for (const std::string& Line : BackgroundCalls(Svn))
      if (Line.find(Slow + "/d00@") != std::string::npos) return faulttest::DoubleProcesses().size() == 1;
    return false;
  }));
  gPassed += 1h;  // the run is past its expected end: the step waits for it
  Svn.ClearCalls();
  const TCancelCheck Previous = SetCancelCheck([] { return true; });
  qptest::ClearBoxes();
  TRef<IRepository> Child = ChildOf(*SlowRoot.Get(), u"d00");
  SetCancelCheck(Previous);
  EXPECT_FALSE(Child->IsListed());
  // The background run may log its call only now; the step ran none.
  EXPECT_EQ(Svn.CallLines().size(), BackgroundCalls(Svn).size()) << testing::PrintToString(Svn.CallLines());
  EXPECT_TRUE(qptest::RecordedBoxes().empty());
  EXPECT_TRUE(faulttest::Within(2s, [] { return faulttest::DoubleProcesses().empty(); }));
}

}  // namespace
}  // namespace qp
