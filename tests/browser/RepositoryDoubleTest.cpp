// The repository object against the svn test double: the runs it makes, what
// it makes of their results, observers, refresh, reading and copying, and the
// failures a real client does not readily show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "BrowserTestSupport.h"
#include "browser/ListableUrls.h"
#include "browser/PendingFile.h"
#include "frame/AnsiString.h"
#include "frame/Desktop.h"
#include "frame/ExtensionParts.h"
#include "frame/WideString.h"
#include "runner/ShellHelpers.h"
#include "support/ProbeOrder.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ItemNamed;
using test::NameUtf8;
using test::OpenRepositoryUtf8;
using test::PathUtf8;
using test::TTestObserver;

const char kUrl[] = "svn://server/repo/trunk/src";

// The listing the double prints for "ls --xml", the probe succeeding.
std::string ListingScenario(const std::vector<qptest::TXmlEntry>& Entries) {
  // The order of the two blocks matters: the first "when" whose words begin the command line wins,
  // so a leading "when ls" would also catch "ls --xml" and answer it with the probe's text. A
  // caller that needs a further command, such as "info --xml", puts its block in front.
  return "when ls --xml\nout " + qptest::ScenarioText(qptest::XmlListing(kUrl, Entries)) +
         "\nwhen ls\nout src/\\n\n";
}

// The result is a set, so comparisons do not depend on the order of the directory walk. It takes
// in folders and leftover temporary files too, so an exact comparison also shows that nothing else
// was left behind.
std::set<std::string> FilesIn(const fs::path& Folder) {
  std::set<std::string> Names;
  for (const auto& e : fs::directory_iterator(Folder)) Names.insert(e.path().filename().u8string());
  return Names;
}

// Makes two spellings of one folder comparable: "/tmp/" and "/tmp" both give "/tmp". The size
// check keeps a lone "/" from becoming empty.
std::string Trimmed(std::string Folder) {
  while (Folder.size() > 1 && (Folder.back() == '/' || Folder.back() == '\\')) Folder.pop_back();
  return Folder;
}

// A fresh folder inside the double's own, for copies, with a sibling beside
// it that must stay empty.
struct TCopyFolders {
  explicit TCopyFolders(const qptest::TSvnDouble& Svn)
      : Parent(fs::u8path(Svn.PathIn("copies"))), Target(Parent / "target") {
    fs::create_directories(Target);
  }
  // Parent must stay declared before Target: members are initialised in this order, and Target is
  // built from Parent.
  fs::path Parent, Target;
  // Returns a temporary. In a call such as CopyFileTo(&Item, TargetText(false).Get()) it lives to
  // the end of the full expression, so the pointer holds for the call but must not be kept beyond
  // it.
  WideString TargetText(bool TrailingSeparator) const {
    std::u16string Text = Target.u16string();
    if (TrailingSeparator) Text.push_back(fs::path::preferred_separator);
    return WideString(Text);
  }
};

// The scenario would let a listing succeed, so an empty call log can come only from the check of
// the tag. Other merely supplies an address that is neither null nor our tag.
TEST(RepositoryFactory, PathsWithoutOurTagRunNothing) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(ListingScenario({}));
  static const char Other = 0;
  for (const void* Provider : {static_cast<const void*>(nullptr), static_cast<const void*>(&Other)}) {
    TOwnedPath Path;
    Path.SetVirtualPath(u"svn://server/repo");
    Path.Get().Provider = Provider;
    IRepository* Result = nullptr;
    CreateSvnRepository(Path.Get(), &Result);
    EXPECT_EQ(Result, nullptr);
  }
  EXPECT_TRUE(Svn.Calls().empty());
}

TEST(RepositoryFactory, ProbesTheParentThenListsInTheTemporaryFolder) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(ListingScenario({{"a.txt", false, 3, 1}}));
  TOwnedPath Path;
  Path.SetVirtualPath(Utf8ToWide(kUrl));
  Path.SetDirectory(u"C:\\work");
  // A made-up address, compared below as a bare value: the child, parent and own paths must hand
  // back this same pointer.
  Path.Get().ItemIdList = reinterpret_cast<PItemIdList>(0x1234);
  Path.Get().Provider = ProviderTag;
  IRepository* Raw = nullptr;
  CreateSvnRepository(Path.Get(), &Raw);
  ASSERT_NE(Raw, nullptr);
  // Adopt takes over the reference that came with Raw without adding one; otherwise the AddRef
  // below would return 3.
  TRef<IRepository> Repo = TRef<IRepository>::Adopt(Raw);
  EXPECT_EQ(Repo->AddRef(), 2);  // the factory's reference was the only one
  EXPECT_EQ(Repo->Release(), 1);

  const auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 2u);
  // The probe runs beside the listing: either may be logged first.
  EXPECT_EQ(qptest::ProbesBeside(Svn.CallLines()),
            (std::vector<std::string>{"ls svn://server/repo/trunk@", "ls --xml " + std::string(kUrl) + "@"}));
  // The path names C:\work as its directory, yet both runs must start in the temporary folder.
  // Trimmed evens out a trailing separator that one side may have and the other not.
  for (const auto& Call : Calls) {
    EXPECT_EQ(Trimmed(Call.Folder), Trimmed(WideToUtf8(TempFolder())));
    EXPECT_FALSE(Call.ReadInput);
  }
  EXPECT_TRUE(Repo->IsListed());
  EXPECT_EQ(Repo->GetCapabilities(), 5);
  ASSERT_EQ(Repo->GetCount(), 1);

  // Every path handed out keeps the folder and item list and carries the tag.
  TOwnedPath Child, Parent, Self;
  Repo->GetChildPath(Repo->GetItem(0), &Child.Get());
  Repo->GetParentPath(&Parent.Get());
  Repo->GetPath(&Self.Get());
  EXPECT_EQ(WideToUtf8(Child.VirtualPath()), std::string(kUrl) + "/a.txt");
  EXPECT_EQ(WideToUtf8(Parent.VirtualPath()), "svn://server/repo/trunk");
  EXPECT_EQ(WideToUtf8(Self.VirtualPath()), kUrl);
  for (const TOwnedPath* p : {&Child, &Parent, &Self}) {
    EXPECT_EQ(p->Get().Provider, ProviderTag);
    EXPECT_EQ(p->Directory(), u"C:\\work");
    EXPECT_EQ(p->Get().ItemIdList, reinterpret_cast<PItemIdList>(0x1234));
  }
  BSTR Text = nullptr;
  Repo->GetPathText(&Text);
  EXPECT_EQ(PathUtf8(Text), kUrl);
  Repo->GetTypeText(7, &Text);
  EXPECT_EQ(PathUtf8(Text), "in SVN");
  OleFreeString(Text);
  EXPECT_EQ(Repo->ReturnsZero(1, 2), 0);
  Repo->NoOp1(1, 2);
  Repo->NoOp2(1, 2);
  Repo->NoOp3(1, 2);
  EXPECT_EQ(Repo->GetItem(1), nullptr);
  EXPECT_EQ(Repo->GetItem(-1), nullptr);
  EXPECT_EQ(Svn.Calls().size(), 2u);  // none of these runs anything
}

TEST(RepositoryParent, ACleanProbeOffersTheParentAndAnyOtherTheDesktop) {
  // The first three rows show how the parent is cut: a last segment goes, a final "/" alone goes
  // ("trunk/" gives "trunk"), and a text without "/" is its own parent. The last three show what
  // spoils a probe: an error with exit code 1, a mere warning on the error stream although the run
  // exits with 0, and a silent non-zero exit.
  struct {
    const char* Url;
    const char* Probe;  // the scenario of the probe
    const char* ProbedUrl;
    std::uint8_t Capabilities;
  } Cases[] = {
      {"svn://server/repo/trunk/src", "out x\\n", "svn://server/repo/trunk", 5},
      {"svn://server/repo/trunk/", "out x\\n", "svn://server/repo/trunk", 5},
      {"repo", "out x\\n", "repo", 5},
      {"svn://server/repo", "err svn: E170013: Unable to connect\\n\nexit 1", "svn://server", 1},
      {"svn://server/repo/a", "err svn: warning: W160013: not found\\n", "svn://server/repo", 1},
      {"svn://server/repo/b", "exit 2", "svn://server/repo", 1},
  };
  for (const auto& c : Cases) {
    // The first two rows share the parent "trunk". Without this call the second could rely on what
    // the first one found and skip its probe, and the count of two calls would fail.
    ForgetListableUrls();  // each case probes as a freshly loaded module does
    qptest::TSvnDouble Svn;
    // The listing run prints nothing, which is no whole listing, so the repository stays unlisted
    // in every row. The capabilities checked below therefore follow from the probe of the parent
    // alone.
    Svn.Scenario(std::string("when ls --xml\nout \nwhen ls\n") + c.Probe + "\n");
    TRef<IRepository> Repo = OpenRepositoryUtf8(c.Url);
    ASSERT_TRUE(Repo);
    const auto Calls = qptest::ProbesBeside(Svn.CallLines());
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0], "ls " + std::string(c.ProbedUrl) + "@") << c.Url;
    EXPECT_EQ(Repo->GetCapabilities(), c.Capabilities) << c.Url;
    TOwnedPath Parent;
    // Filled in beforehand to show that GetParentPath replaces what the caller's record held: in
    // the desktop case the directory must come back empty, not "stale".
    Parent.SetDirectory(u"stale");
    Repo->GetParentPath(&Parent.Get());
    if (c.Capabilities == 5) {
      EXPECT_EQ(WideToUtf8(Parent.VirtualPath()), c.ProbedUrl) << c.Url;
      EXPECT_EQ(Parent.Get().Provider, ProviderTag);
    } else {
      // The desktop: its item list alone.
      EXPECT_TRUE(Parent.VirtualPath().empty()) << c.Url;
      EXPECT_TRUE(Parent.Directory().empty()) << c.Url;
      EXPECT_EQ(Parent.Get().Provider, nullptr);
      // The shell hands out a fresh list each time; without a shell there is none.
      EXPECT_EQ(Parent.Get().ItemIdList != nullptr, desktop::DesktopItemIdList() != nullptr);
    }
  }
}

TEST(RepositoryListing, RunsThatAreNotACleanSuccessLeaveItUnlisted) {
  const std::string Listing = qptest::OutStep(qptest::XmlListing(kUrl, {{"a.txt", false, 3}}));
  // The second and third rows print a complete listing first, so what fails them is the text on
  // the error stream or the exit code, not missing output. The second even exits with 0: a warning
  // alone is enough to reject the listing.
  const std::string Failures[] = {
      "exit 1",
      Listing + "err svn: warning: W160013: something\\n",
      Listing + "exit 1",
      "signal 9",
  };
  for (const std::string& Failure : Failures) {
    qptest::TSvnDouble Svn;
    Svn.Scenario("when ls --xml\n" + Failure + "\nwhen ls\nout x\\n\n");
    TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
    ASSERT_TRUE(Repo);
    EXPECT_FALSE(Repo->IsListed()) << Failure;
    EXPECT_EQ(Repo->GetCount(), 0) << Failure;
    // A refresh tries again: the parent listed, so the listing alone runs.
    TRef<TTestObserver> Observer(new TTestObserver);
    Repo->AddObserver(Observer.Get());
    Svn.ClearCalls();
    Svn.Scenario(ListingScenario({{"a.txt", false, 3, 1}}));
    Repo->Refresh();
    EXPECT_EQ(Svn.CallLines(), (std::vector<std::string>{std::string("ls --xml ") + kUrl + "@"})) << Failure;
    EXPECT_EQ(Observer->Calls, 1) << Failure;
    EXPECT_TRUE(Repo->IsListed()) << Failure;
    EXPECT_EQ(Repo->GetCount(), 1) << Failure;
  }
}

// A clean run whose output is no whole listing (cut by a broken connection,
// the text form, a document type) fails as a failed run does: unlisted at
// construction, the entries kept on a refresh.
TEST(RepositoryListing, OutputThatIsNoWholeListingFailsLikeAFailedRun) {
  const std::string Whole = qptest::XmlListing(kUrl, {{"a.txt", false, 3}, {"b.txt", false, 4}});
  // The second output stops right before the "<entry" of b.txt, so a.txt is complete in it and
  // still must not be shown; the third lacks only the end from "</lists>" on. The last one puts a
  // document type in place of whatever stood before "<lists>".
  const std::string Outputs[] = {
      "",
      Whole.substr(0, Whole.find("<entry", Whole.find("b.txt") - 40)),
      Whole.substr(0, Whole.rfind("</lists>")),
      "      1 root                3 Dec 22 03:05 a.txt\n",
      "<!DOCTYPE lists>" + Whole.substr(Whole.find("<lists>")),
  };
  for (const std::string& Output : Outputs) {
    SCOPED_TRACE(Output);
    qptest::TSvnDouble Svn;
    Svn.Scenario("when ls --xml\n" + qptest::OutStep(Output) + "when ls\nout x\\n\n");
    TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
    EXPECT_FALSE(Repo->IsListed());
    EXPECT_EQ(Repo->GetCount(), 0);

    Svn.Scenario(ListingScenario({{"kept.txt", false, 3}}));
    TRef<IRepository> Listed = OpenRepositoryUtf8(kUrl);
    ASSERT_EQ(Listed->GetCount(), 1);
    const TFileItem* Before = Listed->GetItem(0);
    // No block for the plain "ls" is needed: the parent has listed already, so Refresh runs the
    // listing alone.
    Svn.Scenario("when ls --xml\n" + qptest::OutStep(Output));
    Listed->Refresh();
    // IsListed reports how the latest run ended, not whether there are entries: here it is false
    // while the count is still 1.
    EXPECT_FALSE(Listed->IsListed());
    ASSERT_EQ(Listed->GetCount(), 1);
    EXPECT_EQ(Listed->GetItem(0), Before);
    EXPECT_EQ(NameUtf8(*Before), "kept.txt");
  }
}

// The XML has no entry for the listed URL itself: a URL that names a file
// lists as that one file. Only such a listing costs a run that asks what the
// URL names; a file is no folder.
TEST(RepositoryListing, AUrlThatNamesAFileIsNoFolder) {
  const std::string Url = kUrl;  // its last segment is "src"
  // Asked says whether an "info --xml" run is expected. It is for a listing of exactly one file
  // entry named like the URL's last segment. The rows that should not ask have an "info" answer
  // that fails, so a needless question would show both in the calls and as an unlisted folder.
  struct {
    const char* Name;
    std::vector<qptest::TXmlEntry> Entries;
    std::string Info;  // the steps of "info --xml"
    bool Listed;
    bool Asked;
  } Cases[] = {
      {"a file", {{"src", false, 12}}, qptest::OutStep(qptest::XmlInfo("file", Url)), false, true},
      {"a folder that holds a file of its own name", {{"src", false, 12}},
       qptest::OutStep(qptest::XmlInfo("dir", Url)), true, true},
      {"the answer fails", {{"src", false, 12}}, "exit 1\n", false, true},
      {"the answer is cut short", {{"src", false, 12}}, qptest::OutStep(qptest::XmlInfo("dir", Url).substr(0, 50)),
       false, true},
      {"one file of another name", {{"other", false, 12}}, "exit 1\n", true, false},
      {"a folder of its own name", {{"src", true}}, "exit 1\n", true, false},
      {"two entries", {{"src", false, 12}, {"x", false, 1}}, "exit 1\n", true, false},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    ForgetListableUrls();
    qptest::TSvnDouble Svn;
    Svn.Scenario("when info --xml\n" + c.Info + ListingScenario(c.Entries));
    TRef<IRepository> Repo = OpenRepositoryUtf8(Url);
    EXPECT_EQ(Repo->IsListed(), c.Listed);
    // When the URL is taken for a file, or the question gets no usable answer, the single entry
    // that was read is dropped as well, and the count is 0 rather than 1.
    EXPECT_EQ(Repo->GetCount(), c.Listed ? std::int32_t(c.Entries.size()) : 0);
    std::vector<std::string> Expected = {"ls svn://server/repo/trunk@", "ls --xml " + Url + "@"};
    // The question comes last because it depends on the finished listing; only the probe and the
    // listing run side by side.
    if (c.Asked) Expected.push_back("info --xml " + Url + "@");
    EXPECT_EQ(qptest::ProbesBeside(Svn.CallLines()), Expected);
  }
}

// The XML is UTF-8 under every code page: nothing of a name goes through
// the ANSI code page on its way in.
TEST(RepositoryListing, CodePage932NamesReadByTheirCharacters) {
  QP_NEED_CODE_PAGE_932();
  qptest::TSvnDouble Svn;
  // "表.txt" (whose CP932 trail byte is 0x5C) and a directory "テスト".
  Svn.Scenario(ListingScenario({{"\xE8\xA1\xA8.txt", false, 3}, {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", true}}));
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  ASSERT_EQ(Repo->GetCount(), 2);
  // The length is compared along with the characters: the name's seven UTF-8 bytes (three for the
  // first character, four for ".txt") must become five UTF-16 units.
  EXPECT_EQ(std::u16string_view(Repo->GetItem(0)->Name, std::size_t(Repo->GetItem(0)->NameLength)), u"\u8868.txt");
  EXPECT_EQ(std::u16string_view(Repo->GetItem(1)->Name, std::size_t(Repo->GetItem(1)->NameLength)),
            u"\u30C6\u30B9\u30C8");
  EXPECT_EQ(Repo->GetItem(1)->Attributes, kAttributeDirectory);
}

TEST(RepositoryRefresh, OldAddressesReadOldEntriesDuringTheNotification) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(ListingScenario({{"old.txt", false, 3, 1}}));
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  ASSERT_EQ(Repo->GetCount(), 1);
  // A pointer into the repository's own entries, not a copy. The test reads through it again
  // inside the notification, so Refresh must keep the old entries alive until the observers have
  // been called.
  const TFileItem* Before = Repo->GetItem(0);

  Svn.Scenario(ListingScenario({{"new.txt", false, 3, 2}, {"two.txt", false, 3, 2}}));
  Svn.ClearCalls();
  TRef<TTestObserver> Observer(new TTestObserver);
  // Set as the callback's last step. A failing ASSERT_EQ leaves only the lambda, so this flag also
  // catches a callback that stopped early or was not called at all.
  bool Checked = false;
  Observer->OnUpdate = [&] {
    EXPECT_EQ(NameUtf8(*Before), "old.txt");
    EXPECT_EQ(Before->Revision, 1);
    ASSERT_EQ(Repo->GetCount(), 2);
    EXPECT_NE(Repo->GetItem(0), Before);
    EXPECT_EQ(NameUtf8(*Repo->GetItem(0)), "new.txt");
    Checked = true;
  };
  Repo->AddObserver(Observer.Get());
  Repo->Refresh();
  EXPECT_TRUE(Checked);
  EXPECT_TRUE(Repo->IsListed());
  const auto Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Args, (std::vector<std::string>{"ls", "--xml", std::string(kUrl) + "@"}));
}

TEST(RepositoryRefresh, AFailedRunKeepsTheEntriesAndTheNextRefreshListsAgain) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(ListingScenario({{"kept.txt", false, 3, 1}}));
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  const TFileItem* Before = Repo->GetItem(0);
  TRef<TTestObserver> Observer(new TTestObserver);
  Repo->AddObserver(Observer.Get());

  Svn.Scenario("when ls --xml\nerr svn: E170013: Unable to connect\\n\nexit 1\n");
  Repo->Refresh();
  EXPECT_FALSE(Repo->IsListed());
  // Observers are told of a failed refresh too. The entries stay the same, but IsListed has
  // changed, and the notification is how a host learns of it.
  EXPECT_EQ(Observer->Calls, 1);
  ASSERT_EQ(Repo->GetCount(), 1);
  EXPECT_EQ(Repo->GetItem(0), Before);
  EXPECT_EQ(NameUtf8(*Before), "kept.txt");

  // Once the server is back, the next refresh lists again.
  Svn.ClearCalls();
  Svn.Scenario(ListingScenario({{"new.txt", false, 3, 2}}));
  Repo->Refresh();
  EXPECT_EQ(Svn.CallLines(), (std::vector<std::string>{std::string("ls --xml ") + kUrl + "@"}));
  EXPECT_EQ(Observer->Calls, 2);
  EXPECT_TRUE(Repo->IsListed());
  ASSERT_EQ(Repo->GetCount(), 1);
  EXPECT_EQ(NameUtf8(*Repo->GetItem(0)), "new.txt");
}

TEST(RepositoryObservers, NotificationStaysRightWhileObserversChange) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(ListingScenario({}));
  TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
  ASSERT_TRUE(Repo->IsListed());
  EXPECT_FALSE(Repo->HasObservers());

  std::string Order;
  TRef<TTestObserver> a(new TTestObserver), b(new TTestObserver), c(new TTestObserver), Late(new TTestObserver);
  a->OnUpdate = [&] {
    Order += 'A';
    Repo->RemoveObserver(a.Get());  // detaches itself: B must not be skipped
  };
  bool LateAdded = false;
  // The guard limits this to one registration; without it each later Refresh would add another
  // Late, and the orders expected below would grow by an "L" every time.
  b->OnUpdate = [&] {
    Order += 'B';
    if (!LateAdded) Repo->AddObserver(Late.Get());  // joins this pass
    LateAdded = true;
  };
  c->OnUpdate = [&] { Order += 'C'; };
  Late->OnUpdate = [&] { Order += 'L'; };
  Repo->AddObserver(a.Get());
  Repo->AddObserver(b.Get());
  Repo->AddObserver(c.Get());
  Repo->Refresh();
  // Traced: A runs and leaves, so the list goes from A, B, C to B, C and the pass must go on with
  // B, now in A's place. B then appends Late, and since the pass goes to the list's current end,
  // Late is still called in it.
  EXPECT_EQ(Order, "ABCL");

  // Attached twice: called twice; one removal leaves one registration.
  Order.clear();
  Repo->AddObserver(c.Get());
  Repo->Refresh();
  EXPECT_EQ(Order, "BCLC");
  Repo->RemoveObserver(c.Get());
  Order.clear();
  Repo->Refresh();
  // Before the removal the registrations were B, C, L, C. Dropping the first C would give "BLC";
  // "BCL" shows that the latest registration of an observer is the one that goes.
  EXPECT_EQ(Order, "BCL");
  EXPECT_TRUE(Repo->HasObservers());

  // One never attached: nothing changes.
  Repo->RemoveObserver(a.Get());
  Order.clear();
  Repo->Refresh();
  EXPECT_EQ(Order, "BCL");

  Repo->RemoveObserver(b.Get());
  Repo->RemoveObserver(c.Get());
  Repo->RemoveObserver(Late.Get());
  EXPECT_FALSE(Repo->HasObservers());
}

TEST(RepositoryObservers, ReferencesAreHeldWhileAttached) {
  qptest::TSvnDouble Svn;
  Svn.Scenario(ListingScenario({}));
  TRef<TTestObserver> Observer(new TTestObserver);
  {
    TRef<IRepository> Repo = OpenRepositoryUtf8(kUrl);
    Repo->AddObserver(Observer.Get());
    Repo->AddObserver(Observer.Get());
    // One reference is the test's own and each of the two registrations holds another, so a second
    // registration of the same observer must be matched by its own removal.
    EXPECT_EQ(Observer->RefCount(), 3);
    Repo->RemoveObserver(Observer.Get());
    EXPECT_EQ(Observer->RefCount(), 2);
  }
  EXPECT_EQ(Observer->RefCount(), 1);  // the repository's end released its registration
}

// The child's path holds its name as it is; svn gets it in one argument, in
// ASCII (characters above U+007F as the escapes of their UTF-8 bytes).
TEST(RepositoryContent, ChildUrlsCarryNamesAsOneArgument) {
  // Url is the path handed to the host, Argument what svn receives before the final "@". A "%" in
  // a name becomes "%25" in both, or "%20" would be read as a blank. Characters above U+007F are
  // escaped only for svn: U+65E5 is E6 97 A5 in UTF-8 and so "%E6%97%A5". Blanks, quotes and
  // backslashes must arrive unchanged within the one argument.
  struct {
    std::u16string Name;
    const char* Url;
    const char* Argument;
  } Cases[] = {
      {u"a b", "svn://server/repo/a b", "svn://server/repo/a b"},
      {u"pct%20x.txt", "svn://server/repo/pct%2520x.txt", "svn://server/repo/pct%2520x.txt"},
      {u"q\"uote \\\" x", "svn://server/repo/q\"uote \\\" x", "svn://server/repo/q\"uote \\\" x"},
      {u"\u65E5\u672C \U0001F600.txt", "svn://server/repo/\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt",
       "svn://server/repo/%E6%97%A5%E6%9C%AC %F0%9F%98%80.txt"},
  };
  for (const auto& c : Cases) {
    qptest::TSvnDouble Svn;
    // Both "ls" blocks have no steps, so the repository is not listed; building child paths and
    // reading content work without a listing.
    Svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout content\n");
    TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
    const TFileItem Item = ItemNamed(c.Name);
    TOwnedPath Child;
    Repo->GetChildPath(&Item, &Child.Get());
    EXPECT_EQ(WideToUtf8(Child.VirtualPath()), c.Url);
    Svn.ClearCalls();
    AnsiRef Content = nullptr;
    Repo->ReadContent(&Item, &Content);
    EXPECT_EQ(AnsiView(Content), "content");
    AnsiRelease(Content);
    const auto Calls = Svn.Calls();
    ASSERT_EQ(Calls.size(), 1u);
    // The client takes what follows the last "@" as a peg revision. An empty one at the end lets
    // any "@" before it count as part of the name.
    EXPECT_EQ(Calls[0].Args, (std::vector<std::string>{"cat", std::string(c.Argument) + "@"}));
  }
}

TEST(RepositoryContent, ReadsBytesExactly) {
  qptest::TSvnDouble Svn;
  // The block for the empty file must precede the general "when cat", which would match it too and
  // answer with 300000 bytes.
  Svn.Scenario("when ls --xml\nwhen ls\nwhen cat svn://server/repo/empty@\nwhen cat\nout-pattern 300000\n");
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
  // Starts out holding a string to show that ReadContent replaces the old content and does not
  // append to it. The second read repeats this with 300000 bytes in the variable and an empty file
  // to read.
  AnsiRef Content = AnsiAlloc("stale", 5);
  const TFileItem Binary = ItemNamed(u"binary.bin");
  Repo->ReadContent(&Binary, &Content);
  EXPECT_EQ(AnsiView(Content), qptest::TSvnDouble::Pattern(0, 300000));
  const TFileItem Empty = ItemNamed(u"empty");
  Repo->ReadContent(&Empty, &Content);
  EXPECT_EQ(AnsiLength(Content), 0u);
  AnsiRelease(Content);
}

TEST(RepositoryCopy, WritesTheFileIntoTheFolder) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout-pattern 200000\n");
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
  TCopyFolders Folders(Svn);
  const TFileItem Item = ItemNamed(u"copy.bin");
  for (bool Trailing : {false, true}) {
    // Removed before each round, so the file checked below comes from this round's copy. In the
    // first round there is nothing to remove, which is no error.
    fs::remove(Folders.Target / "copy.bin");
    Repo->CopyFileTo(&Item, Folders.TargetText(Trailing).Get());
    EXPECT_EQ(ReadWholeFile(Folders.Target / "copy.bin"), qptest::TSvnDouble::Pattern(0, 200000));
    EXPECT_EQ(FilesIn(Folders.Target), std::set<std::string>{"copy.bin"});
  }
  // An existing file is replaced.
  std::ofstream(Folders.Target / "copy.bin", std::ios::binary) << "older and longer content that must go entirely";
  Svn.Scenario("when cat\nout new\n");
  Repo->CopyFileTo(&Item, Folders.TargetText(false).Get());
  EXPECT_EQ(ReadWholeFile(Folders.Target / "copy.bin"), "new");
  EXPECT_EQ(FilesIn(Folders.Parent), std::set<std::string>{"target"});
}

TEST(RepositoryCopy, AFailedRunChangesNothing) {
  // The first three rows send bytes before the failure is known, and the second fails only through
  // its warning. The file under the target's name may thus be replaced only after the run has
  // ended cleanly.
  const char* Failures[] = {
      "out partial\nerr svn: E160013: path not found\\n\nexit 1",
      "out all of it\nerr svn: warning: W000000: odd\\n",
      "out-pattern 100000\nsignal 9",
      "exit 1",
  };
  for (const char* Failure : Failures) {
    qptest::TSvnDouble Svn;
    Svn.Scenario(std::string("when ls --xml\nwhen ls\nwhen cat\n") + Failure + "\n");
    TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
    TCopyFolders Folders(Svn);
    std::ofstream(Folders.Target / "keep.txt", std::ios::binary) << "precious";
    const TFileItem Existing = ItemNamed(u"keep.txt"), Fresh = ItemNamed(u"fresh.txt");
    Repo->CopyFileTo(&Existing, Folders.TargetText(false).Get());
    Repo->CopyFileTo(&Fresh, Folders.TargetText(false).Get());
    EXPECT_EQ(ReadWholeFile(Folders.Target / "keep.txt"), "precious") << Failure;
    // Neither "fresh.txt" nor a temporary file with the partial bytes may remain.
    EXPECT_EQ(FilesIn(Folders.Target), std::set<std::string>{"keep.txt"}) << Failure;
  }
}

TEST(RepositoryCopy, NamesThatWouldLeadElsewhereWriteNothing) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout data\n");
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
  TCopyFolders Folders(Svn);
  // These are refused on every platform, the backslash included, though POSIX allows it in a file
  // name. The last one needs its length of 6 (three letters, the zero, two letters), since a plain
  // literal would end at the zero and become the valid name "nul".
  std::vector<std::u16string> Names = {u"", u".", u"..", u"../up.txt", u"a/b", u"a\\b", u"..\\up.txt",
                                       std::u16string(u"nul\0in", 6)};
  if (QP_WINDOWS) {
    // Refused on Windows alone: a colon marks a drive or a stream, device names count in either
    // case and with an extension, a final dot is dropped by the system, and "?" is a wildcard. On
    // POSIX these are ordinary names.
    for (const char16_t* n : {u"a:b", u"C:x", u"CON", u"con", u"NUL.txt", u"COM1", u"lpt9.log", u"AUX", u"trail.",
                              u"q?.txt"})
      Names.emplace_back(n);
  }
  // Clears the runs made while opening, so the empty log below shows that a bad name is refused
  // before "svn cat" is started, not after its output arrives.
  Svn.ClearCalls();
  for (const auto& Name : Names) {
    EXPECT_FALSE(IsWritableEntryName(Name)) << WideToUtf8(Name);
    const TFileItem Item = ItemNamed(Name);
    Repo->CopyFileTo(&Item, Folders.TargetText(false).Get());
  }
  EXPECT_TRUE(FilesIn(Folders.Target).empty());
  EXPECT_EQ(FilesIn(Folders.Parent), std::set<std::string>{"target"});
  EXPECT_TRUE(Svn.Calls().empty());
  // A folder that does not exist: nothing either.
  const TFileItem Item = ItemNamed(u"x.txt");
  Repo->CopyFileTo(&Item, WideString((Folders.Target / "missing").u16string()).Get());
  EXPECT_FALSE(fs::exists(Folders.Target / "missing"));
  Repo->CopyFileTo(nullptr, Folders.TargetText(false).Get());
  // No folder at all: not the root of the file system either.
  Repo->CopyFileTo(&Item, nullptr);
  // The missing folder, the null item and the null folder are likewise noticed before any run.
  EXPECT_TRUE(Svn.Calls().empty());
}

TEST(RepositoryCopy, CodePage932NamesAreWrittenAsThemselves) {
  QP_NEED_CODE_PAGE_932();
  qptest::TSvnDouble Svn;
  Svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout data\n");
  TRef<IRepository> Repo = OpenRepositoryUtf8("svn://server/repo");
  TCopyFolders Folders(Svn);
  // The trail byte 0x5C of "表" is not a separator.
  const TFileItem Table = ItemNamed(u"\u8868.txt");
  Repo->CopyFileTo(&Table, Folders.TargetText(false).Get());
  EXPECT_EQ(ReadWholeFile(Folders.Target / u"\u8868.txt"), "data");
  // U+00A5 would become "\" in the ANSI form; the copy is named in UTF-16
  // and stays in the folder under its own name.
  const TFileItem Yen = ItemNamed(u"..\u00A5up.txt");
  Repo->CopyFileTo(&Yen, Folders.TargetText(false).Get());
  EXPECT_EQ(ReadWholeFile(Folders.Target / u"..\u00A5up.txt"), "data");
  EXPECT_EQ(FilesIn(Folders.Target).size(), 2u);
  EXPECT_EQ(FilesIn(Folders.Parent).size(), 1u);
}

}  // namespace
}  // namespace qp
