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

const char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt";
const char kEmoji[] = "\xF0\x9F\x98\x80 emoji.txt";

std::string BinaryBytes() {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(char((i * 7) % 256));
  bytes += std::string(100, '\0');
  return bytes;
}

// What one entry of a listing says, by name.
struct TSeen {
  std::int64_t Size;
  int Revision;
  bool Directory;
  std::uint64_t Time;
};

std::map<std::string, TSeen> Entries(IRepository& Repo) {
  std::map<std::string, TSeen> seen;
  for (std::int32_t i = 0; i < Repo.GetCount(); ++i) {
    const TFileItem& item = *Repo.GetItem(i);
    seen[NameUtf8(item)] = {item.Size, item.Revision, item.Attributes == kAttributeDirectory,
                            (std::uint64_t(item.LastWriteTime.High) << 32) | item.LastWriteTime.Low};
  }
  return seen;
}

// Sets the locale in this process and, through LC_ALL, for the svn children.
class TLocale {
 public:
  explicit TLocale(const char* Name) : FOld(std::setlocale(LC_ALL, nullptr)) {
    const char* env = std::getenv("LC_ALL");
    FHadEnv = env != nullptr;
    if (FHadEnv) FOldEnv = env;
    FOk = std::setlocale(LC_ALL, Name) != nullptr;
    setenv("LC_ALL", Name, 1);
  }
  ~TLocale() {
    std::setlocale(LC_ALL, FOld.c_str());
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
  std::string stamp;
  if (qptest::TSvnRepo::Run({"svn", "propget", "--revprop", "-r", std::to_string(Revision), "svn:date", Url},
                            &stamp) != 0)
    return 0;
  while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r')) stamp.pop_back();
  TFileTime time{};
  if (!ReadXmlDate(stamp, time)) return 0;
  return (std::uint64_t(time.High) << 32) | time.Low;
}

class RealSvn : public testing::Test {
 protected:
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
    Repo->WriteFile("pct%20x.txt", "percent\n");
    Repo->WriteFile("pct x.txt", "blank\n");
    Repo->WriteFile("sub/inner.txt", "inner\n");
    Repo->MakeDir("empty-dir");
    Repo->Commit("fixture");
    Repo->Lock("locked.txt");
    Committed = CommitTime(Repo->FileUrl(), 1);
  }
  static void TearDownTestSuite() {
    delete Repo;
    Repo = nullptr;
    delete Zone;
    Zone = nullptr;
  }
  void SetUp() override { ASSERT_NE(Committed, 0u) << "the fixture's svn:date did not read"; }
  static std::string FileUrl() { return Repo->FileUrl(); }

  static test::TTokyoTime* Zone;
  static qptest::TSvnRepo* Repo;
  static std::uint64_t Committed;  // the fixture commit's time, as a file time
};
test::TTokyoTime* RealSvn::Zone = nullptr;
qptest::TSvnRepo* RealSvn::Repo = nullptr;
std::uint64_t RealSvn::Committed = 0;

void ExpectFixtureListing(IRepository& Repo, std::uint64_t Committed, const char* Where) {
  ASSERT_TRUE(Repo.IsListed()) << Where;
  const auto seen = Entries(Repo);
  const std::map<std::string, std::pair<std::int64_t, bool>> expected = {
      {"a b.txt", {18, false}},     {"q\"uote's.txt", {7, false}}, {kJapanese, {9, false}},
      {kEmoji, {6, false}},         {"locked.txt", {7, false}},    {"binary.bin", {3100, false}},
      {"empty.txt", {0, false}},    {"pct%20x.txt", {8, false}},   {"pct x.txt", {6, false}},
      {"sub", {0, true}},           {"empty-dir", {0, true}},
  };
  ASSERT_EQ(seen.size(), expected.size()) << Where;
  for (const auto& [name, e] : expected) {
    auto it = seen.find(name);
    ASSERT_NE(it, seen.end()) << Where << ": " << name;
    EXPECT_EQ(it->second.Size, e.first) << Where << ": " << name;
    EXPECT_EQ(it->second.Directory, e.second) << Where << ": " << name;
    EXPECT_EQ(it->second.Revision, 1) << Where << ": " << name;
    // The commit's own time in UTC, to the microsecond, whatever the zone.
    EXPECT_EQ(it->second.Time, Committed) << Where << ": " << name;
  }
}

// Under either locale the same entries and the same time.
TEST_F(RealSvn, ListsThroughFileUrlsUnderEitherLocale) {
  for (const char* name : {"C.UTF-8", "ja_JP.UTF-8"}) {
    TLocale locale(name);
    ASSERT_TRUE(locale.Ok()) << "no " << name << " locale (scripts/install-deps.sh makes it)";
    TRef<IRepository> repo = OpenRepositoryUtf8(FileUrl());
    ExpectFixtureListing(*repo.Get(), Committed, name);
    // The root's parent is no repository: the desktop is the way up.
    EXPECT_EQ(repo->GetCapabilities(), 1) << name;
  }
}

TEST_F(RealSvn, ListsThroughSvnserve) {
  const std::string url = Repo->ServeUrl();
  TRef<IRepository> repo = OpenRepositoryUtf8(url);
  ExpectFixtureListing(*repo.Get(), Committed, "svn://");
  TOwnedPath child;
  const TFileItem binary = ItemNamed(u"binary.bin");
  AnsiRef content = nullptr;
  repo->ReadContent(&binary, &content);
  EXPECT_EQ(AnsiView(content), BinaryBytes());
  const TFileItem percent = ItemNamed(u"pct%20x.txt");
  repo->ReadContent(&percent, &content);
  EXPECT_EQ(AnsiView(content), "percent\n");
  AnsiRelease(content);
}

TEST_F(RealSvn, ReadsExactlyTheNamedFile) {
  TRef<IRepository> repo = OpenRepositoryUtf8(FileUrl());
  struct {
    std::string Name;
    std::string Content;
  } cases[] = {{"binary.bin", BinaryBytes()}, {"empty.txt", ""},        {"pct%20x.txt", "percent\n"},
               {"pct x.txt", "blank\n"},       {kJapanese, "japanese\n"}, {kEmoji, "emoji\n"},
               {"q\"uote's.txt", "quotes\n"},  {"a b.txt", "blank in the name\n"}};
  for (const auto& c : cases) {
    const TFileItem item = ItemNamed(Utf8ToWide(c.Name));
    AnsiRef content = nullptr;
    repo->ReadContent(&item, &content);
    EXPECT_EQ(AnsiView(content), c.Content) << c.Name;
    AnsiRelease(content);
  }
}

TEST_F(RealSvn, CopiesIntoAFolder) {
  TRef<IRepository> repo = OpenRepositoryUtf8(FileUrl());
  const fs::path target = fs::path(Repo->Folder()) / "copies";
  fs::create_directories(target);
  const WideString folder(Utf8ToWide(target.string()));
  for (const char* name : {"binary.bin", kJapanese, kEmoji, "pct%20x.txt"}) {
    const TFileItem item = ItemNamed(Utf8ToWide(name));
    repo->CopyFileTo(&item, folder.Get());
  }
  auto read = [&](const char* name) {
    std::ifstream in(target / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read("binary.bin"), BinaryBytes());
  EXPECT_EQ(read(kJapanese), "japanese\n");
  EXPECT_EQ(read(kEmoji), "emoji\n");
  EXPECT_EQ(read("pct%20x.txt"), "percent\n");
  // A file that is not there: nothing is created.
  const TFileItem missing = ItemNamed(u"no-such-file");
  repo->CopyFileTo(&missing, folder.Get());
  EXPECT_FALSE(fs::exists(target / "no-such-file"));
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 4);
}

TEST_F(RealSvn, StepsIntoASubdirectoryAndBackUp) {
  TRef<IRepository> root = OpenRepositoryUtf8(FileUrl());
  const TFileItem* sub = nullptr;
  for (std::int32_t i = 0; i < root->GetCount(); ++i)
    if (NameUtf8(*root->GetItem(i)) == "sub") sub = root->GetItem(i);
  ASSERT_NE(sub, nullptr);
  TOwnedPath childPath;
  root->GetChildPath(sub, &childPath.Get());
  TRef<IRepository> child;
  CreateSvnRepository(childPath.Get(), child.Put());
  ASSERT_TRUE(child->IsListed());
  ASSERT_EQ(child->GetCount(), 1);
  EXPECT_EQ(NameUtf8(*child->GetItem(0)), "inner.txt");
  EXPECT_EQ(child->GetCapabilities(), 5);

  TOwnedPath upPath;
  child->GetParentPath(&upPath.Get());
  EXPECT_EQ(WideToUtf8(upPath.VirtualPath()), FileUrl());
  TRef<IRepository> up;
  CreateSvnRepository(upPath.Get(), up.Put());
  EXPECT_EQ(up->GetCount(), root->GetCount());
  // At the top: only the desktop lies above.
  EXPECT_EQ(up->GetCapabilities(), 1);
  TOwnedPath top;
  top.SetVirtualPath(u"stale");
  up->GetParentPath(&top.Get());
  EXPECT_TRUE(top.VirtualPath().empty());
  EXPECT_EQ(top.Get().Provider, nullptr);
}

TEST_F(RealSvn, AnEmptyDirectoryIsListedWithoutEntries) {
  TRef<IRepository> repo = OpenRepositoryUtf8(FileUrl() + "/empty-dir");
  EXPECT_TRUE(repo->IsListed());
  EXPECT_EQ(repo->GetCount(), 0);
  EXPECT_EQ(repo->GetCapabilities(), 5);
}

TEST_F(RealSvn, MissingPathsAndAbsentServersAreUnlisted) {
  // A server that is not running: started and stopped again, so the port is free.
  qptest::TSvnRepo other;
  const std::string deadUrl = other.ServeUrl() + "/trunk";
  other.StopServing();
  for (const std::string& url : {FileUrl() + "/no-such-dir", deadUrl}) {
    TRef<IRepository> repo = OpenRepositoryUtf8(url);
    ASSERT_TRUE(repo);
    EXPECT_FALSE(repo->IsListed()) << url;
    EXPECT_EQ(repo->GetCount(), 0) << url;
    TRef<TTestObserver> observer(new TTestObserver);
    repo->AddObserver(observer.Get());
    repo->Refresh();  // tries again, and fails again
    EXPECT_EQ(observer->Calls, 1) << url;
    EXPECT_FALSE(repo->IsListed()) << url;
    const TFileItem item = ItemNamed(u"a b.txt");
    AnsiRef content = nullptr;
    repo->ReadContent(&item, &content);
    EXPECT_EQ(AnsiLength(content), 0u) << url;
    AnsiRelease(content);
  }
}

TEST(RealSvnRefresh, SeesACommitByAnotherClient) {
  qptest::TSvnRepo repo;
  repo.WriteFile("first.txt", "1\n");
  repo.Commit("first");
  TRef<IRepository> browser = OpenRepositoryUtf8(repo.ServeUrl());
  ASSERT_EQ(browser->GetCount(), 1);
  const TFileItem* before = browser->GetItem(0);

  repo.WriteFile("second.txt", "22\n");
  repo.WriteFile("first.txt", "111\n");
  ASSERT_EQ(repo.Commit("second"), 2);
  TRef<TTestObserver> observer(new TTestObserver);
  observer->OnUpdate = [&] { EXPECT_EQ(NameUtf8(*before), "first.txt"); };
  browser->AddObserver(observer.Get());
  browser->Refresh();
  EXPECT_EQ(observer->Calls, 1);
  ASSERT_TRUE(browser->IsListed());
  const auto seen = Entries(*browser.Get());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.at("first.txt").Size, 4);
  EXPECT_EQ(seen.at("first.txt").Revision, 2);
  EXPECT_EQ(seen.at("second.txt").Size, 3);
}

TEST(RealSvnLarge, ListsEveryEntryOfADirectoryOfMoreThan2048) {
  qptest::TSvnRepo repo;
  constexpr int kCount = 2100;
  for (int i = 0; i < kCount; ++i) repo.WriteFile("many/f" + std::to_string(i) + ".txt", std::to_string(i));
  repo.Commit("many");
  TRef<IRepository> browser = OpenRepositoryUtf8(repo.FileUrl() + "/many");
  ASSERT_TRUE(browser->IsListed());
  ASSERT_EQ(browser->GetCount(), kCount);
  const auto seen = Entries(*browser.Get());
  for (int i = 0; i < kCount; i += 97) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    ASSERT_TRUE(seen.count(name)) << name;
    EXPECT_EQ(seen.at(name).Size, std::int64_t(std::to_string(i).size()));
  }
}

}  // namespace
}  // namespace qp
