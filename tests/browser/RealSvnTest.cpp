// The repository object against the real svn client: repositories made by the
// tests, reached through file:// and through svnserve on 127.0.0.1, listed
// under the C.UTF-8 and the Japanese locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "BrowserTestSupport.h"
#include "TokyoTime.h"
#include "browser/ListingXml.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/ExtensionParts.h"
#include "frame/WideString.h"
#include "support/SvnRepo.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ItemNamed;
using test::NameUtf8;
using test::OpenRepositoryUtf8;
using test::TTestObserver;

// Both names are spelled as UTF-8 bytes, so what reaches the repository does not depend on the
// encoding the compiler assumes for the source.
const char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt";
// The blank before the word also ends the last hex escape: an e directly after \x80 would be read
// as one more hex digit.
const char kEmoji[] = "\xF0\x9F\x98\x80 emoji.txt";

// Since 7 shares no factor with 256, the first part runs through all 256 byte values, zero and
// both line-end characters among them, before it repeats. The 100 zero bytes at the end show up
// any reader that stops at or trims a zero. The total of 3100 is the size expected in the listing.
std::string BinaryBytes() {
  std::string Bytes;
  for (int i = 0; i < 3000; ++i) Bytes.push_back(char((i * 7) % 256));
  Bytes += std::string(100, '\0');
  return Bytes;
}

// What one entry of a listing says, by name.
struct TSeen {
  std::int64_t Size;
  int Revision;
  bool Directory;
  // The two halves of the file time joined into one number, the same form CommitTime returns, so
  // the two compare directly.
  std::uint64_t Time;
};

// Keyed by name so that checks do not depend on the order of the listing. Two entries of one name
// would fold into one, the later winning.
std::map<std::string, TSeen> Entries(IRepository& Repo) {
  std::map<std::string, TSeen> Seen;
  for (std::int32_t i = 0; i < Repo.GetCount(); ++i) {
    const TFileItem& Item = *Repo.GetItem(i);
    // An exact comparison: a directory with a further attribute bit set would count as no
    // directory here.
    Seen[NameUtf8(Item)] = {Item.Size, Item.Revision, Item.Attributes == kAttributeDirectory,
                            (std::uint64_t(Item.LastWriteTime.High) << 32) | Item.LastWriteTime.Low};
  }
  return Seen;
}

// Sets the locale in this process and, through LC_ALL, for the svn children.
class TLocale {
 public:
  // The old locale's name is copied into a string before the body runs, because a later setlocale
  // may overwrite the buffer the query returned.
  explicit TLocale(const char* Name) : FOld(std::setlocale(LC_ALL, nullptr)) {
    const char* Env = std::getenv("LC_ALL");
    FHadEnv = Env != nullptr;
    if (FHadEnv) FOldEnv = Env;
    // An unknown name leaves the process locale as it was, yet LC_ALL is still set for the
    // children. A test must therefore check Ok() before it relies on either.
    FOk = std::setlocale(LC_ALL, Name) != nullptr;
    setenv("LC_ALL", Name, 1);
  }
  ~TLocale() {
    std::setlocale(LC_ALL, FOld.c_str());
    // A variable that was unset is removed again rather than set to an empty string, as the two
    // are different states for a child.
    if (FHadEnv)
      setenv("LC_ALL", FOldEnv.c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  bool Ok() const { return FOk; }

 private:
  std::string FOld, FOldEnv;
  bool FHadEnv = false, FOk = false;
};

// The file time of a revision's svn:date ("2026-12-22T08:43:31.123456Z",
// UTC), exact; 0 when it does not read.
std::uint64_t CommitTime(const std::string& Url, int Revision) {
  // The zero returned for a failed run or an unreadable date is the value SetUp refuses, so
  // neither failure can pass for a real commit time.
  std::string Stamp;
  if (qptest::TSvnRepo::Run({"svn", "propget", "--revprop", "-r", std::to_string(Revision), "svn:date", Url},
                            &Stamp) != 0)
    return 0;
  while (!Stamp.empty() && (Stamp.back() == '\n' || Stamp.back() == '\r')) Stamp.pop_back();
  TFileTime Time{};
  if (!ReadXmlDate(Stamp, Time)) return 0;
  return (std::uint64_t(Time.High) << 32) | Time.Low;
}

class RealSvn : public testing::Test {
 protected:
  // Everything goes in with a single commit, which is why the listing check can expect revision 1
  // and one time for all entries. The tests share this repository, so none of them may commit to
  // it.
  static void SetUpTestSuite() {
    Zone = new test::TTokyoTime;  // for the svn children too
    Repo = new qptest::TSvnRepo;
    Repo->WriteFile("a b.txt", "blank in the name\n");
    Repo->WriteFile("q\"uote's.txt", "quotes\n");
    Repo->WriteFile(kJapanese, "japanese\n");
    Repo->WriteFile(kEmoji, "emoji\n");
    Repo->WriteFile("locked.txt", "locked\n");
    Repo->WriteFile("binary.bin", BinaryBytes());
    Repo->WriteFile("empty.txt", "");
    // This name and the next differ just in "%20" against a blank. A URL decoded once too often,
    // or not escaped, would reach the other file, and the contents of 8 and 6 bytes tell which one
    // was read.
    Repo->WriteFile("pct%20x.txt", "percent\n");
    Repo->WriteFile("pct x.txt", "blank\n");
    Repo->WriteFile("sub/inner.txt", "inner\n");
    Repo->MakeDir("empty-dir");
    Repo->Commit("fixture");
    // The lock needs a committed file and makes no new revision, so the entry is still expected at
    // revision 1 with its plain name and size.
    Repo->Lock("locked.txt");
    Committed = CommitTime(Repo->FileUrl(), 1);
  }
  static void TearDownTestSuite() {
    delete Repo;
    Repo = nullptr;
    delete Zone;
    Zone = nullptr;
  }
  // A fatal failure here keeps the test body from running. Otherwise a listing whose times were
  // all zero would match an unread date.
  void SetUp() override { ASSERT_NE(Committed, 0u) << "the fixture's svn:date did not read"; }
  static std::string FileUrl() { return Repo->FileUrl(); }

  static test::TTokyoTime* Zone;
  static qptest::TSvnRepo* Repo;
  static std::uint64_t Committed;  // the fixture commit's time, as a file time
};
test::TTokyoTime* RealSvn::Zone = nullptr;
qptest::TSvnRepo* RealSvn::Repo = nullptr;
std::uint64_t RealSvn::Committed = 0;

// A fatal check leaves this function alone, and the calling test goes on with its next line. Where
// names the locale or protocol in the message.
void ExpectFixtureListing(IRepository& Repo, std::uint64_t Committed, const char* Where) {
  ASSERT_TRUE(Repo.IsListed()) << Where;
  const auto Seen = Entries(Repo);
  // Sizes are byte counts with the newline: "blank in the name" is 17 characters, so 18.
  // Directories count as 0, and sub/inner.txt is absent because a listing does not descend.
  const std::map<std::string, std::pair<std::int64_t, bool>> Expected = {
      {"a b.txt", {18, false}},     {"q\"uote's.txt", {7, false}}, {kJapanese, {9, false}},
      {kEmoji, {6, false}},         {"locked.txt", {7, false}},    {"binary.bin", {3100, false}},
      {"empty.txt", {0, false}},    {"pct%20x.txt", {8, false}},   {"pct x.txt", {6, false}},
      {"sub", {0, true}},           {"empty-dir", {0, true}},
  };
  ASSERT_EQ(Seen.size(), Expected.size()) << Where;
  for (const auto& [Name, e] : Expected) {
    auto It = Seen.find(Name);
    ASSERT_NE(It, Seen.end()) << Where << ": " << Name;
    EXPECT_EQ(It->second.Size, e.first) << Where << ": " << Name;
    EXPECT_EQ(It->second.Directory, e.second) << Where << ": " << Name;
    EXPECT_EQ(It->second.Revision, 1) << Where << ": " << Name;
    // The commit's own time in UTC, to the microsecond, whatever the zone.
    EXPECT_EQ(It->second.Time, Committed) << Where << ": " << Name;
  }
}

// Under either locale the same entries and the same time.
TEST_F(RealSvn, ListsThroughFileUrlsUnderEitherLocale) {
  for (const char* Name : {"C.UTF-8", "ja_JP.UTF-8"}) {
    // Lives for one pass of the loop, so the previous locale is back before the next one is set.
    TLocale Locale(Name);
    ASSERT_TRUE(Locale.Ok()) << "no " << Name << " locale (scripts/install-deps.sh makes it)";
    TRef<IRepository> Opened = OpenRepositoryUtf8(FileUrl());
    ExpectFixtureListing(*Opened.Get(), Committed, Name);
    // The root's parent is no repository: the desktop is the way up.
    EXPECT_EQ(Opened->GetCapabilities(), 1) << Name;
  }
}

TEST_F(RealSvn, ListsThroughSvnserve) {
  const std::string Url = Repo->ServeUrl();
  TRef<IRepository> Opened = OpenRepositoryUtf8(Url);
  ExpectFixtureListing(*Opened.Get(), Committed, "svn://");
  TOwnedPath Child;
  // The item is made from a name, not taken from the listing: reading needs no entry that the
  // repository object owns.
  const TFileItem Binary = ItemNamed(u"binary.bin");
  AnsiRef Content = nullptr;
  Opened->ReadContent(&Binary, &Content);
  EXPECT_EQ(AnsiView(Content), BinaryBytes());
  const TFileItem Percent = ItemNamed(u"pct%20x.txt");
  // Content still holds the binary file here, so this read has to replace it, not add to it.
  Opened->ReadContent(&Percent, &Content);
  EXPECT_EQ(AnsiView(Content), "percent\n");
  AnsiRelease(Content);
}

TEST_F(RealSvn, ReadsExactlyTheNamedFile) {
  TRef<IRepository> Opened = OpenRepositoryUtf8(FileUrl());
  struct {
    std::string Name;
    std::string Content;
  } Cases[] = {{"binary.bin", BinaryBytes()}, {"empty.txt", ""},        {"pct%20x.txt", "percent\n"},
               {"pct x.txt", "blank\n"},       {kJapanese, "japanese\n"}, {kEmoji, "emoji\n"},
               {"q\"uote's.txt", "quotes\n"},  {"a b.txt", "blank in the name\n"}};
  for (const auto& c : Cases) {
    const TFileItem Item = ItemNamed(Utf8ToWide(c.Name));
    AnsiRef Content = nullptr;
    Opened->ReadContent(&Item, &Content);
    EXPECT_EQ(AnsiView(Content), c.Content) << c.Name;
    AnsiRelease(Content);
  }
}

TEST_F(RealSvn, CopiesIntoAFolder) {
  TRef<IRepository> Opened = OpenRepositoryUtf8(FileUrl());
  // Lies in the test repository's own folder, which keeps the copies away from the user's files.
  const fs::path Target = fs::path(Repo->Folder()) / "copies";
  fs::create_directories(Target);
  const WideString Folder(Utf8ToWide(Target.string()));
  for (const char* Name : {"binary.bin", kJapanese, kEmoji, "pct%20x.txt"}) {
    const TFileItem Item = ItemNamed(Utf8ToWide(Name));
    Opened->CopyFileTo(&Item, Folder.Get());
  }
  auto Read = [&](const char* Name) {
    // A file that was not written reads as an empty string, which none of the four expected
    // contents is.
    std::ifstream In(Target / Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  EXPECT_EQ(Read("binary.bin"), BinaryBytes());
  EXPECT_EQ(Read(kJapanese), "japanese\n");
  EXPECT_EQ(Read(kEmoji), "emoji\n");
  EXPECT_EQ(Read("pct%20x.txt"), "percent\n");
  // A file that is not there: nothing is created.
  const TFileItem Missing = ItemNamed(u"no-such-file");
  Opened->CopyFileTo(&Missing, Folder.Get());
  EXPECT_FALSE(fs::exists(Target / "no-such-file"));
  // Exactly the four copies: neither the failed copy nor a successful one left a temporary file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Target), fs::directory_iterator()), 4);
}

TEST_F(RealSvn, StepsIntoASubdirectoryAndBackUp) {
  TRef<IRepository> Root = OpenRepositoryUtf8(FileUrl());
  // Points into Root's own entries, so it is used before anything could list Root anew.
  const TFileItem* Sub = nullptr;
  for (std::int32_t i = 0; i < Root->GetCount(); ++i)
    if (NameUtf8(*Root->GetItem(i)) == "sub") Sub = Root->GetItem(i);
  ASSERT_NE(Sub, nullptr);
  TOwnedPath ChildPath;
  Root->GetChildPath(Sub, &ChildPath.Get());
  TRef<IRepository> Child;
  CreateSvnRepository(ChildPath.Get(), Child.Put());
  ASSERT_TRUE(Child->IsListed());
  ASSERT_EQ(Child->GetCount(), 1);
  EXPECT_EQ(NameUtf8(*Child->GetItem(0)), "inner.txt");
  // Here the directory above can be listed, which gives 5. The top of the repository gives 1
  // further down.
  EXPECT_EQ(Child->GetCapabilities(), 5);

  TOwnedPath UpPath;
  Child->GetParentPath(&UpPath.Get());
  EXPECT_EQ(WideToUtf8(UpPath.VirtualPath()), FileUrl());
  TRef<IRepository> Up;
  CreateSvnRepository(UpPath.Get(), Up.Put());
  EXPECT_EQ(Up->GetCount(), Root->GetCount());
  // At the top: only the desktop lies above.
  EXPECT_EQ(Up->GetCapabilities(), 1);
  TOwnedPath Top;
  // Filled beforehand so that the checks below prove the call clears an old path instead of
  // leaving it alone.
  Top.SetVirtualPath(u"stale");
  Up->GetParentPath(&Top.Get());
  EXPECT_TRUE(Top.VirtualPath().empty());
  EXPECT_EQ(Top.Get().Provider, nullptr);
}

TEST_F(RealSvn, AnEmptyDirectoryIsListedWithoutEntries) {
  TRef<IRepository> Opened = OpenRepositoryUtf8(FileUrl() + "/empty-dir");
  // This is what tells an empty directory from a failed listing, since both have a count of 0.
  EXPECT_TRUE(Opened->IsListed());
  EXPECT_EQ(Opened->GetCount(), 0);
  EXPECT_EQ(Opened->GetCapabilities(), 5);
}

TEST_F(RealSvn, MissingPathsAndAbsentServersAreUnlisted) {
  // A server that is not running: started and stopped again, so the port is free.
  qptest::TSvnRepo Other;
  const std::string DeadUrl = Other.ServeUrl() + "/trunk";
  Other.StopServing();
  for (const std::string& Url : {FileUrl() + "/no-such-dir", DeadUrl}) {
    TRef<IRepository> Opened = OpenRepositoryUtf8(Url);
    ASSERT_TRUE(Opened);
    EXPECT_FALSE(Opened->IsListed()) << Url;
    EXPECT_EQ(Opened->GetCount(), 0) << Url;
    TRef<TTestObserver> Observer(new TTestObserver);
    Opened->AddObserver(Observer.Get());
    Opened->Refresh();  // tries again, and fails again
    // Observers are told even when the new attempt fails, so a view can show that state.
    EXPECT_EQ(Observer->Calls, 1) << Url;
    EXPECT_FALSE(Opened->IsListed()) << Url;
    const TFileItem Item = ItemNamed(u"a b.txt");
    AnsiRef Content = nullptr;
    Opened->ReadContent(&Item, &Content);
    EXPECT_EQ(AnsiLength(Content), 0u) << Url;
    AnsiRelease(Content);
  }
}

TEST(RealSvnRefresh, SeesACommitByAnotherClient) {
  // A repository of its own, because the second commit would break the revision 1 that the shared
  // fixture's tests expect.
  qptest::TSvnRepo OwnRepo;
  OwnRepo.WriteFile("first.txt", "1\n");
  OwnRepo.Commit("first");
  TRef<IRepository> Browser = OpenRepositoryUtf8(OwnRepo.ServeUrl());
  ASSERT_EQ(Browser->GetCount(), 1);
  const TFileItem* Before = Browser->GetItem(0);

  OwnRepo.WriteFile("second.txt", "22\n");
  OwnRepo.WriteFile("first.txt", "111\n");
  ASSERT_EQ(OwnRepo.Commit("second"), 2);
  TRef<TTestObserver> Observer(new TTestObserver);
  // The entry taken before the refresh must stay readable while observers run. It is not touched
  // after Refresh returns.
  Observer->OnUpdate = [&] { EXPECT_EQ(NameUtf8(*Before), "first.txt"); };
  Browser->AddObserver(Observer.Get());
  Browser->Refresh();
  EXPECT_EQ(Observer->Calls, 1);
  ASSERT_TRUE(Browser->IsListed());
  const auto Seen = Entries(*Browser.Get());
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen.at("first.txt").Size, 4);
  EXPECT_EQ(Seen.at("first.txt").Revision, 2);
  EXPECT_EQ(Seen.at("second.txt").Size, 3);
}

TEST(RealSvnLarge, ListsEveryEntryOfADirectoryOfMoreThan2048) {
  qptest::TSvnRepo OwnRepo;
  constexpr int kCount = 2100;
  for (int i = 0; i < kCount; ++i) OwnRepo.WriteFile("many/f" + std::to_string(i) + ".txt", std::to_string(i));
  OwnRepo.Commit("many");
  TRef<IRepository> Browser = OpenRepositoryUtf8(OwnRepo.FileUrl() + "/many");
  ASSERT_TRUE(Browser->IsListed());
  ASSERT_EQ(Browser->GetCount(), kCount);
  const auto Seen = Entries(*Browser.Get());
  // Takes 22 samples, f0 to f2037, the count above covering the rest. Each file holds its own
  // number, so f970.txt must have 3 bytes.
  for (int i = 0; i < kCount; i += 97) {
    const std::string Name = "f" + std::to_string(i) + ".txt";
    ASSERT_TRUE(Seen.count(Name)) << Name;
    EXPECT_EQ(Seen.at(Name).Size, std::int64_t(std::to_string(i).size()));
  }
}

}  // namespace
}  // namespace qp
