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
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::NameUtf8;
using test::OpenRepositoryUtf8;
using test::PathUtf8;
using test::TTestObserver;

const char kUrl[] = "svn://server/repo/trunk/src";

// The listing the double prints for "ls --xml", the probe succeeding.
std::string ListingScenario(const std::vector<qptest::TXmlEntry>& Entries) {
  return "when ls --xml\nout " + qptest::ScenarioText(qptest::XmlListing(kUrl, Entries)) +
         "\nwhen ls\nout src/\\n\n";
}

std::string ReadWholeFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> FilesIn(const fs::path& Folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(Folder)) names.insert(e.path().filename().u8string());
  return names;
}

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
  fs::path Parent, Target;
  WideString TargetText(bool TrailingSeparator) const {
    std::u16string text = Target.u16string();
    if (TrailingSeparator) text.push_back(fs::path::preferred_separator);
    return WideString(text);
  }
};

TEST(RepositoryFactory, PathsWithoutOurTagRunNothing) {
  qptest::TSvnDouble svn;
  svn.Scenario(ListingScenario({}));
  static const char other = 0;
  for (const void* provider : {static_cast<const void*>(nullptr), static_cast<const void*>(&other)}) {
    TOwnedPath path;
    path.SetVirtualPath(u"svn://server/repo");
    path.Get().Provider = provider;
    IRepository* result = nullptr;
    CreateSvnRepository(path.Get(), &result);
    EXPECT_EQ(result, nullptr);
  }
  EXPECT_TRUE(svn.Calls().empty());
}

TEST(RepositoryFactory, ProbesTheParentThenListsInTheTemporaryFolder) {
  qptest::TSvnDouble svn;
  svn.Scenario(ListingScenario({{"a.txt", false, 3, 1}}));
  TOwnedPath path;
  path.SetVirtualPath(Utf8ToWide(kUrl));
  path.SetDirectory(u"C:\\work");
  path.Get().ItemIdList = reinterpret_cast<PItemIdList>(0x1234);
  path.Get().Provider = ProviderTag;
  IRepository* raw = nullptr;
  CreateSvnRepository(path.Get(), &raw);
  ASSERT_NE(raw, nullptr);
  TRef<IRepository> repo = TRef<IRepository>::Adopt(raw);
  EXPECT_EQ(repo->AddRef(), 2);  // the factory's reference was the only one
  EXPECT_EQ(repo->Release(), 1);

  const auto calls = svn.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Args, (std::vector<std::string>{"ls", "svn://server/repo/trunk@"}));
  EXPECT_EQ(calls[1].Args, (std::vector<std::string>{"ls", "--xml", std::string(kUrl) + "@"}));
  for (const auto& call : calls) {
    EXPECT_EQ(Trimmed(call.Folder), Trimmed(WideToUtf8(TempFolder())));
    EXPECT_FALSE(call.ReadInput);
  }
  EXPECT_TRUE(repo->IsListed());
  EXPECT_EQ(repo->GetCapabilities(), 5);
  ASSERT_EQ(repo->GetCount(), 1);

  // Every path handed out keeps the folder and item list and carries the tag.
  TOwnedPath child, parent, self;
  repo->GetChildPath(repo->GetItem(0), &child.Get());
  repo->GetParentPath(&parent.Get());
  repo->GetPath(&self.Get());
  EXPECT_EQ(WideToUtf8(child.VirtualPath()), std::string(kUrl) + "/a.txt");
  EXPECT_EQ(WideToUtf8(parent.VirtualPath()), "svn://server/repo/trunk");
  EXPECT_EQ(WideToUtf8(self.VirtualPath()), kUrl);
  for (const TOwnedPath* p : {&child, &parent, &self}) {
    EXPECT_EQ(p->Get().Provider, ProviderTag);
    EXPECT_EQ(p->Directory(), u"C:\\work");
    EXPECT_EQ(p->Get().ItemIdList, reinterpret_cast<PItemIdList>(0x1234));
  }
  BSTR text = nullptr;
  repo->GetPathText(&text);
  EXPECT_EQ(PathUtf8(text), kUrl);
  repo->GetTypeText(7, &text);
  EXPECT_EQ(PathUtf8(text), "in SVN");
  OleFreeString(text);
  EXPECT_EQ(repo->ReturnsZero(1, 2), 0);
  repo->NoOp1(1, 2);
  repo->NoOp2(1, 2);
  repo->NoOp3(1, 2);
  EXPECT_EQ(repo->GetItem(1), nullptr);
  EXPECT_EQ(repo->GetItem(-1), nullptr);
  EXPECT_EQ(svn.Calls().size(), 2u);  // none of these runs anything
}

TEST(RepositoryParent, ACleanProbeOffersTheParentAndAnyOtherTheDesktop) {
  struct {
    const char* Url;
    const char* Probe;  // the scenario of the probe
    const char* ProbedUrl;
    std::uint8_t Capabilities;
  } cases[] = {
      {"svn://server/repo/trunk/src", "out x\\n", "svn://server/repo/trunk", 5},
      {"svn://server/repo/trunk/", "out x\\n", "svn://server/repo/trunk", 5},
      {"repo", "out x\\n", "repo", 5},
      {"svn://server/repo", "err svn: E170013: Unable to connect\\n\nexit 1", "svn://server", 1},
      {"svn://server/repo/a", "err svn: warning: W160013: not found\\n", "svn://server/repo", 1},
      {"svn://server/repo/b", "exit 2", "svn://server/repo", 1},
  };
  for (const auto& c : cases) {
    ForgetListableUrls();  // each case probes as a freshly loaded module does
    qptest::TSvnDouble svn;
    svn.Scenario(std::string("when ls --xml\nout \nwhen ls\n") + c.Probe + "\n");
    TRef<IRepository> repo = OpenRepositoryUtf8(c.Url);
    ASSERT_TRUE(repo);
    const auto calls = svn.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Args, (std::vector<std::string>{"ls", std::string(c.ProbedUrl) + "@"})) << c.Url;
    EXPECT_EQ(repo->GetCapabilities(), c.Capabilities) << c.Url;
    TOwnedPath parent;
    parent.SetDirectory(u"stale");
    repo->GetParentPath(&parent.Get());
    if (c.Capabilities == 5) {
      EXPECT_EQ(WideToUtf8(parent.VirtualPath()), c.ProbedUrl) << c.Url;
      EXPECT_EQ(parent.Get().Provider, ProviderTag);
    } else {
      // The desktop: its item list alone.
      EXPECT_TRUE(parent.VirtualPath().empty()) << c.Url;
      EXPECT_TRUE(parent.Directory().empty()) << c.Url;
      EXPECT_EQ(parent.Get().Provider, nullptr);
      // The shell hands out a fresh list each time; without a shell there is none.
      EXPECT_EQ(parent.Get().ItemIdList != nullptr, desktop::DesktopItemIdList() != nullptr);
    }
  }
}

TEST(RepositoryListing, RunsThatAreNotACleanSuccessLeaveItUnlisted) {
  const std::string listing = qptest::OutStep(qptest::XmlListing(kUrl, {{"a.txt", false, 3}}));
  const std::string failures[] = {
      "exit 1",
      listing + "err svn: warning: W160013: something\\n",
      listing + "exit 1",
      "signal 9",
  };
  for (const std::string& failure : failures) {
    qptest::TSvnDouble svn;
    svn.Scenario("when ls --xml\n" + failure + "\nwhen ls\nout x\\n\n");
    TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
    ASSERT_TRUE(repo);
    EXPECT_FALSE(repo->IsListed()) << failure;
    EXPECT_EQ(repo->GetCount(), 0) << failure;
    // A refresh tries again: the parent listed, so the listing alone runs.
    TRef<TTestObserver> observer(new TTestObserver);
    repo->AddObserver(observer.Get());
    svn.ClearCalls();
    svn.Scenario(ListingScenario({{"a.txt", false, 3, 1}}));
    repo->Refresh();
    EXPECT_EQ(svn.CallLines(), (std::vector<std::string>{std::string("ls --xml ") + kUrl + "@"})) << failure;
    EXPECT_EQ(observer->Calls, 1) << failure;
    EXPECT_TRUE(repo->IsListed()) << failure;
    EXPECT_EQ(repo->GetCount(), 1) << failure;
  }
}

// A clean run whose output is no whole listing (cut by a broken connection,
// the text form, a document type) fails as a failed run does: unlisted at
// construction, the entries kept on a refresh.
TEST(RepositoryListing, OutputThatIsNoWholeListingFailsLikeAFailedRun) {
  const std::string whole = qptest::XmlListing(kUrl, {{"a.txt", false, 3}, {"b.txt", false, 4}});
  const std::string outputs[] = {
      "",
      whole.substr(0, whole.find("<entry", whole.find("b.txt") - 40)),
      whole.substr(0, whole.rfind("</lists>")),
      "      1 root                3 Dec 22 03:05 a.txt\n",
      "<!DOCTYPE lists>" + whole.substr(whole.find("<lists>")),
  };
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    qptest::TSvnDouble svn;
    svn.Scenario("when ls --xml\n" + qptest::OutStep(output) + "when ls\nout x\\n\n");
    TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
    EXPECT_FALSE(repo->IsListed());
    EXPECT_EQ(repo->GetCount(), 0);

    svn.Scenario(ListingScenario({{"kept.txt", false, 3}}));
    TRef<IRepository> listed = OpenRepositoryUtf8(kUrl);
    ASSERT_EQ(listed->GetCount(), 1);
    const TFileItem* before = listed->GetItem(0);
    svn.Scenario("when ls --xml\n" + qptest::OutStep(output));
    listed->Refresh();
    EXPECT_FALSE(listed->IsListed());
    ASSERT_EQ(listed->GetCount(), 1);
    EXPECT_EQ(listed->GetItem(0), before);
    EXPECT_EQ(NameUtf8(*before), "kept.txt");
  }
}

// The XML has no entry for the listed URL itself: a URL that names a file
// lists as that one file. Only such a listing costs a run that asks what the
// URL names; a file is no folder.
TEST(RepositoryListing, AUrlThatNamesAFileIsNoFolder) {
  const std::string url = kUrl;  // its last segment is "src"
  struct {
    const char* Name;
    std::vector<qptest::TXmlEntry> Entries;
    std::string Info;  // the steps of "info --xml"
    bool Listed;
    bool Asked;
  } cases[] = {
      {"a file", {{"src", false, 12}}, qptest::OutStep(qptest::XmlInfo("file", url)), false, true},
      {"a folder that holds a file of its own name", {{"src", false, 12}},
       qptest::OutStep(qptest::XmlInfo("dir", url)), true, true},
      {"the answer fails", {{"src", false, 12}}, "exit 1\n", false, true},
      {"the answer is cut short", {{"src", false, 12}}, qptest::OutStep(qptest::XmlInfo("dir", url).substr(0, 50)),
       false, true},
      {"one file of another name", {{"other", false, 12}}, "exit 1\n", true, false},
      {"a folder of its own name", {{"src", true}}, "exit 1\n", true, false},
      {"two entries", {{"src", false, 12}, {"x", false, 1}}, "exit 1\n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ForgetListableUrls();
    qptest::TSvnDouble svn;
    svn.Scenario("when info --xml\n" + c.Info + ListingScenario(c.Entries));
    TRef<IRepository> repo = OpenRepositoryUtf8(url);
    EXPECT_EQ(repo->IsListed(), c.Listed);
    EXPECT_EQ(repo->GetCount(), c.Listed ? std::int32_t(c.Entries.size()) : 0);
    std::vector<std::string> expected = {"ls svn://server/repo/trunk@", "ls --xml " + url + "@"};
    if (c.Asked) expected.push_back("info --xml " + url + "@");
    EXPECT_EQ(svn.CallLines(), expected);
  }
}

// The XML is UTF-8 under every code page: nothing of a name goes through
// the ANSI code page on its way in.
TEST(RepositoryListing, CodePage932NamesReadByTheirCharacters) {
  QP_NEED_CODE_PAGE_932();
  qptest::TSvnDouble svn;
  // "表.txt" (whose CP932 trail byte is 0x5C) and a directory "テスト".
  svn.Scenario(ListingScenario({{"\xE8\xA1\xA8.txt", false, 3}, {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", true}}));
  TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
  ASSERT_EQ(repo->GetCount(), 2);
  EXPECT_EQ(std::u16string_view(repo->GetItem(0)->Name, std::size_t(repo->GetItem(0)->NameLength)), u"\u8868.txt");
  EXPECT_EQ(std::u16string_view(repo->GetItem(1)->Name, std::size_t(repo->GetItem(1)->NameLength)),
            u"\u30C6\u30B9\u30C8");
  EXPECT_EQ(repo->GetItem(1)->Attributes, kAttributeDirectory);
}

TEST(RepositoryRefresh, OldAddressesReadOldEntriesDuringTheNotification) {
  qptest::TSvnDouble svn;
  svn.Scenario(ListingScenario({{"old.txt", false, 3, 1}}));
  TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
  ASSERT_EQ(repo->GetCount(), 1);
  const TFileItem* before = repo->GetItem(0);

  svn.Scenario(ListingScenario({{"new.txt", false, 3, 2}, {"two.txt", false, 3, 2}}));
  svn.ClearCalls();
  TRef<TTestObserver> observer(new TTestObserver);
  bool checked = false;
  observer->OnUpdate = [&] {
    EXPECT_EQ(NameUtf8(*before), "old.txt");
    EXPECT_EQ(before->Revision, 1);
    ASSERT_EQ(repo->GetCount(), 2);
    EXPECT_NE(repo->GetItem(0), before);
    EXPECT_EQ(NameUtf8(*repo->GetItem(0)), "new.txt");
    checked = true;
  };
  repo->AddObserver(observer.Get());
  repo->Refresh();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(repo->IsListed());
  const auto calls = svn.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Args, (std::vector<std::string>{"ls", "--xml", std::string(kUrl) + "@"}));
}

TEST(RepositoryRefresh, AFailedRunKeepsTheEntriesAndTheNextRefreshListsAgain) {
  qptest::TSvnDouble svn;
  svn.Scenario(ListingScenario({{"kept.txt", false, 3, 1}}));
  TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
  const TFileItem* before = repo->GetItem(0);
  TRef<TTestObserver> observer(new TTestObserver);
  repo->AddObserver(observer.Get());

  svn.Scenario("when ls --xml\nerr svn: E170013: Unable to connect\\n\nexit 1\n");
  repo->Refresh();
  EXPECT_FALSE(repo->IsListed());
  EXPECT_EQ(observer->Calls, 1);
  ASSERT_EQ(repo->GetCount(), 1);
  EXPECT_EQ(repo->GetItem(0), before);
  EXPECT_EQ(NameUtf8(*before), "kept.txt");

  // Once the server is back, the next refresh lists again.
  svn.ClearCalls();
  svn.Scenario(ListingScenario({{"new.txt", false, 3, 2}}));
  repo->Refresh();
  EXPECT_EQ(svn.CallLines(), (std::vector<std::string>{std::string("ls --xml ") + kUrl + "@"}));
  EXPECT_EQ(observer->Calls, 2);
  EXPECT_TRUE(repo->IsListed());
  ASSERT_EQ(repo->GetCount(), 1);
  EXPECT_EQ(NameUtf8(*repo->GetItem(0)), "new.txt");
}

TEST(RepositoryObservers, NotificationStaysRightWhileObserversChange) {
  qptest::TSvnDouble svn;
  svn.Scenario(ListingScenario({}));
  TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
  ASSERT_TRUE(repo->IsListed());
  EXPECT_FALSE(repo->HasObservers());

  std::string order;
  TRef<TTestObserver> a(new TTestObserver), b(new TTestObserver), c(new TTestObserver), late(new TTestObserver);
  a->OnUpdate = [&] {
    order += 'A';
    repo->RemoveObserver(a.Get());  // detaches itself: B must not be skipped
  };
  bool lateAdded = false;
  b->OnUpdate = [&] {
    order += 'B';
    if (!lateAdded) repo->AddObserver(late.Get());  // joins this pass
    lateAdded = true;
  };
  c->OnUpdate = [&] { order += 'C'; };
  late->OnUpdate = [&] { order += 'L'; };
  repo->AddObserver(a.Get());
  repo->AddObserver(b.Get());
  repo->AddObserver(c.Get());
  repo->Refresh();
  EXPECT_EQ(order, "ABCL");

  // Attached twice: called twice; one removal leaves one registration.
  order.clear();
  repo->AddObserver(c.Get());
  repo->Refresh();
  EXPECT_EQ(order, "BCLC");
  repo->RemoveObserver(c.Get());
  order.clear();
  repo->Refresh();
  EXPECT_EQ(order, "BCL");
  EXPECT_TRUE(repo->HasObservers());

  // One never attached: nothing changes.
  repo->RemoveObserver(a.Get());
  order.clear();
  repo->Refresh();
  EXPECT_EQ(order, "BCL");

  repo->RemoveObserver(b.Get());
  repo->RemoveObserver(c.Get());
  repo->RemoveObserver(late.Get());
  EXPECT_FALSE(repo->HasObservers());
}

TEST(RepositoryObservers, ReferencesAreHeldWhileAttached) {
  qptest::TSvnDouble svn;
  svn.Scenario(ListingScenario({}));
  TRef<TTestObserver> observer(new TTestObserver);
  {
    TRef<IRepository> repo = OpenRepositoryUtf8(kUrl);
    repo->AddObserver(observer.Get());
    repo->AddObserver(observer.Get());
    EXPECT_EQ(observer->RefCount(), 3);
    repo->RemoveObserver(observer.Get());
    EXPECT_EQ(observer->RefCount(), 2);
  }
  EXPECT_EQ(observer->RefCount(), 1);  // the repository's end released its registration
}

// The child's path holds its name as it is; svn gets it in one argument, in
// ASCII (characters above U+007F as the escapes of their UTF-8 bytes).
TEST(RepositoryContent, ChildUrlsCarryNamesAsOneArgument) {
  struct {
    std::u16string Name;
    const char* Url;
    const char* Argument;
  } cases[] = {
      {u"a b", "svn://server/repo/a b", "svn://server/repo/a b"},
      {u"pct%20x.txt", "svn://server/repo/pct%2520x.txt", "svn://server/repo/pct%2520x.txt"},
      {u"q\"uote \\\" x", "svn://server/repo/q\"uote \\\" x", "svn://server/repo/q\"uote \\\" x"},
      {u"\u65E5\u672C \U0001F600.txt", "svn://server/repo/\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt",
       "svn://server/repo/%E6%97%A5%E6%9C%AC %F0%9F%98%80.txt"},
  };
  for (const auto& c : cases) {
    qptest::TSvnDouble svn;
    svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout content\n");
    TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
    const TFileItem item = ItemNamed(c.Name);
    TOwnedPath child;
    repo->GetChildPath(&item, &child.Get());
    EXPECT_EQ(WideToUtf8(child.VirtualPath()), c.Url);
    svn.ClearCalls();
    AnsiRef content = nullptr;
    repo->ReadContent(&item, &content);
    EXPECT_EQ(AnsiView(content), "content");
    AnsiRelease(content);
    const auto calls = svn.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Args, (std::vector<std::string>{"cat", std::string(c.Argument) + "@"}));
  }
}

TEST(RepositoryContent, ReadsBytesExactly) {
  qptest::TSvnDouble svn;
  svn.Scenario("when ls --xml\nwhen ls\nwhen cat svn://server/repo/empty@\nwhen cat\nout-pattern 300000\n");
  TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
  AnsiRef content = AnsiAlloc("stale", 5);
  const TFileItem binary = ItemNamed(u"binary.bin");
  repo->ReadContent(&binary, &content);
  EXPECT_EQ(AnsiView(content), qptest::TSvnDouble::Pattern(0, 300000));
  const TFileItem empty = ItemNamed(u"empty");
  repo->ReadContent(&empty, &content);
  EXPECT_EQ(AnsiLength(content), 0u);
  AnsiRelease(content);
}

TEST(RepositoryCopy, WritesTheFileIntoTheFolder) {
  qptest::TSvnDouble svn;
  svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout-pattern 200000\n");
  TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
  TCopyFolders folders(svn);
  const TFileItem item = ItemNamed(u"copy.bin");
  for (bool trailing : {false, true}) {
    fs::remove(folders.Target / "copy.bin");
    repo->CopyFileTo(&item, folders.TargetText(trailing).Get());
    EXPECT_EQ(ReadWholeFile(folders.Target / "copy.bin"), qptest::TSvnDouble::Pattern(0, 200000));
    EXPECT_EQ(FilesIn(folders.Target), std::set<std::string>{"copy.bin"});
  }
  // An existing file is replaced.
  std::ofstream(folders.Target / "copy.bin", std::ios::binary) << "older and longer content that must go entirely";
  svn.Scenario("when cat\nout new\n");
  repo->CopyFileTo(&item, folders.TargetText(false).Get());
  EXPECT_EQ(ReadWholeFile(folders.Target / "copy.bin"), "new");
  EXPECT_EQ(FilesIn(folders.Parent), std::set<std::string>{"target"});
}

TEST(RepositoryCopy, AFailedRunChangesNothing) {
  const char* failures[] = {
      "out partial\nerr svn: E160013: path not found\\n\nexit 1",
      "out all of it\nerr svn: warning: W000000: odd\\n",
      "out-pattern 100000\nsignal 9",
      "exit 1",
  };
  for (const char* failure : failures) {
    qptest::TSvnDouble svn;
    svn.Scenario(std::string("when ls --xml\nwhen ls\nwhen cat\n") + failure + "\n");
    TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
    TCopyFolders folders(svn);
    std::ofstream(folders.Target / "keep.txt", std::ios::binary) << "precious";
    const TFileItem existing = ItemNamed(u"keep.txt"), fresh = ItemNamed(u"fresh.txt");
    repo->CopyFileTo(&existing, folders.TargetText(false).Get());
    repo->CopyFileTo(&fresh, folders.TargetText(false).Get());
    EXPECT_EQ(ReadWholeFile(folders.Target / "keep.txt"), "precious") << failure;
    EXPECT_EQ(FilesIn(folders.Target), std::set<std::string>{"keep.txt"}) << failure;
  }
}

TEST(RepositoryCopy, NamesThatWouldLeadElsewhereWriteNothing) {
  qptest::TSvnDouble svn;
  svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout data\n");
  TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
  TCopyFolders folders(svn);
  std::vector<std::u16string> names = {u"", u".", u"..", u"../up.txt", u"a/b", u"a\\b", u"..\\up.txt",
                                       std::u16string(u"nul\0in", 6)};
  if (QP_WINDOWS) {
    for (const char16_t* n : {u"a:b", u"C:x", u"CON", u"con", u"NUL.txt", u"COM1", u"lpt9.log", u"AUX", u"trail.",
                              u"q?.txt"})
      names.emplace_back(n);
  }
  svn.ClearCalls();
  for (const auto& name : names) {
    EXPECT_FALSE(IsWritableEntryName(name)) << WideToUtf8(name);
    const TFileItem item = ItemNamed(name);
    repo->CopyFileTo(&item, folders.TargetText(false).Get());
  }
  EXPECT_TRUE(FilesIn(folders.Target).empty());
  EXPECT_EQ(FilesIn(folders.Parent), std::set<std::string>{"target"});
  EXPECT_TRUE(svn.Calls().empty());
  // A folder that does not exist: nothing either.
  const TFileItem item = ItemNamed(u"x.txt");
  repo->CopyFileTo(&item, WideString((folders.Target / "missing").u16string()).Get());
  EXPECT_FALSE(fs::exists(folders.Target / "missing"));
  repo->CopyFileTo(nullptr, folders.TargetText(false).Get());
  // No folder at all: not the root of the file system either.
  repo->CopyFileTo(&item, nullptr);
  EXPECT_TRUE(svn.Calls().empty());
}

TEST(RepositoryCopy, CodePage932NamesAreWrittenAsThemselves) {
  QP_NEED_CODE_PAGE_932();
  qptest::TSvnDouble svn;
  svn.Scenario("when ls --xml\nwhen ls\nwhen cat\nout data\n");
  TRef<IRepository> repo = OpenRepositoryUtf8("svn://server/repo");
  TCopyFolders folders(svn);
  // The trail byte 0x5C of "表" is not a separator.
  const TFileItem table = ItemNamed(u"\u8868.txt");
  repo->CopyFileTo(&table, folders.TargetText(false).Get());
  EXPECT_EQ(ReadWholeFile(folders.Target / u"\u8868.txt"), "data");
  // U+00A5 would become "\" in the ANSI form; the copy is named in UTF-16
  // and stays in the folder under its own name.
  const TFileItem yen = ItemNamed(u"..\u00A5up.txt");
  repo->CopyFileTo(&yen, folders.TargetText(false).Get());
  EXPECT_EQ(ReadWholeFile(folders.Target / u"..\u00A5up.txt"), "data");
  EXPECT_EQ(FilesIn(folders.Target).size(), 2u);
  EXPECT_EQ(FilesIn(folders.Parent).size(), 1u);
}

}  // namespace
}  // namespace qp
