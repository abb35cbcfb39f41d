// The repository object against the real svn client at the edges of real
// repositories: "@" in names, a Japanese author that the text form cut, a
// year past 9999 in local time, and how many runs a walk through the folders
// costs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "BrowserTestSupport.h"
#include "ScopedEnvironment.h"
#include "browser/ListableUrls.h"
#include "commands/ListingStatistics.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "frame/ExtensionParts.h"
#include "frame/WideString.h"
#include "support/SvnRepo.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ChildOf;
using test::ItemNamed;
using test::NameUtf8;
using test::OpenRepositoryUtf8;
using test::ParentOf;

std::string ReadOf(IRepository& Repo, std::string_view Name) {
  const TFileItem item = ItemNamed(Utf8ToWide(Name));
  AnsiRef content = nullptr;
  Repo.ReadContent(&item, &content);
  std::string bytes(AnsiView(content));
  AnsiRelease(content);
  return bytes;
}

// Names of the entries, a directory's with a final "/".
std::vector<std::string> NamesOf(IRepository& Repo) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < Repo.GetCount(); ++i) {
    const TFileItem& item = *Repo.GetItem(i);
    names.push_back(NameUtf8(item) + (item.Attributes == kAttributeDirectory ? "/" : ""));
  }
  return names;
}

std::uint64_t TimeOf(const TFileItem& Item) {
  return (std::uint64_t(Item.LastWriteTime.High) << 32) | Item.LastWriteTime.Low;
}

std::uint64_t FileTimeOfUnix(std::int64_t Seconds) {
  return std::uint64_t(Seconds + 11644473600LL) * 10000000ULL;
}

// Revision 1 holds "x" and "d/old.txt"; revision 2 removes "d" and adds names
// whose "@" the client would read as a peg revision ("x@1", "d@1").
TEST(RealSvnAtSign, NamesWithAtAreTheNamedEntries) {
  qptest::TSvnRepo repo;
  repo.WriteFile("x", "old x\n");
  repo.WriteFile("d/old.txt", "old\n");
  repo.Commit("one");
  repo.Remove("d");
  repo.WriteFile("x@1", "new x@1\n");
  repo.WriteFile("at@sign", "at sign\n");
  repo.WriteFile("trailat@", "trailing at\n");
  repo.WriteFile("d@1/new.txt", "new\n");
  repo.WriteFile("at@repo/inner.txt", "inner\n");
  ASSERT_EQ(repo.Commit("two"), 2);

  TRef<IRepository> root = OpenRepositoryUtf8(repo.FileUrl());
  ASSERT_TRUE(root->IsListed());
  const std::vector<std::string> names = NamesOf(*root.Get());
  EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
            (std::multiset<std::string>{"x", "x@1", "at@sign", "trailat@", "d@1/", "at@repo/"}));
  const std::map<std::string, std::string> contents = {
      {"x", "old x\n"}, {"x@1", "new x@1\n"}, {"at@sign", "at sign\n"}, {"trailat@", "trailing at\n"}};
  for (const auto& [name, bytes] : contents) EXPECT_EQ(ReadOf(*root.Get(), name), bytes) << name;

  const fs::path target = fs::path(repo.Folder()) / "copies";
  fs::create_directories(target);
  const WideString folder(Utf8ToWide(target.string()));
  const TFileItem copied = ItemNamed(u"x@1");
  root->CopyFileTo(&copied, folder.Get());
  std::ifstream in(target / "x@1", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new x@1\n");

  // Folders with "@": listed, and their parent found listable; no path the
  // host sees carries the command line's "@".
  const struct {
    const char* Folder;
    const char* Entry;
    const char* Content;
  } folders[] = {{"d@1", "new.txt", "new\n"}, {"at@repo", "inner.txt", "inner\n"}};
  for (const auto& f : folders) {
    const TFileItem item = ItemNamed(Utf8ToWide(f.Folder));
    TOwnedPath childPath;
    root->GetChildPath(&item, &childPath.Get());
    EXPECT_EQ(WideToUtf8(childPath.VirtualPath()), repo.FileUrl() + "/" + f.Folder);
    ForgetListableUrls();  // the child probes its parent itself
    TRef<IRepository> child = test::OpenPath(childPath);
    ASSERT_TRUE(child->IsListed()) << f.Folder;
    EXPECT_EQ(child->GetCapabilities(), 5) << f.Folder;
    EXPECT_EQ(NamesOf(*child.Get()), std::vector<std::string>{f.Entry}) << f.Folder;
    EXPECT_EQ(ReadOf(*child.Get(), f.Entry), f.Content) << f.Folder;
    TOwnedPath up;
    child->GetParentPath(&up.Get());
    EXPECT_EQ(WideToUtf8(up.VirtualPath()), repo.FileUrl());
  }
}

// An author of six Japanese characters, which the text form cut at 16 bytes
// inside the sixth and then escaped each whole line of that commit for.
class RealSvnEscaped : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Repo = new qptest::TSvnRepo;
    Repo->WriteFile("f3-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "japanese\n");                  // f3-日本語.txt
    Repo->WriteFile("\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt", "emoji\n");                   // 日本/😀.txt
    Repo->WriteFile("plain.txt", "plain\n");
    Repo->CommitAs("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE8\x91\x97\xE8\x80\x85");  // 日本語の著者
    Repo->WriteFile("lit{U+65E5}.txt", "literal\n");
    Repo->CommitAs("builder", "by an ASCII author");
  }
  static void TearDownTestSuite() {
    delete Repo;
    Repo = nullptr;
  }
  static qptest::TSvnRepo* Repo;
};
qptest::TSvnRepo* RealSvnEscaped::Repo = nullptr;

TEST_F(RealSvnEscaped, NamesAndDatesReadAsTheClientMeantThem) {
  const std::uint64_t now = FileTimeOfUnix(std::time(nullptr));
  const std::uint64_t day = 86400ULL * 10000000ULL;
  for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(locale);
    test::TScopedLocale scoped(locale);
    if (!scoped.Ok()) GTEST_SKIP() << "no " << locale << " locale";
    TRef<IRepository> root = OpenRepositoryUtf8(Repo->FileUrl());
    ASSERT_TRUE(root->IsListed());
    const std::vector<std::string> names = NamesOf(*root.Get());
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              (std::multiset<std::string>{"f3-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "\xE6\x97\xA5\xE6\x9C\xAC/",
                                          "plain.txt", "lit{U+65E5}.txt"}));
    for (std::int32_t i = 0; i < root->GetCount(); ++i) {
      const std::uint64_t time = TimeOf(*root->GetItem(i));
      EXPECT_GT(time, now - day) << NameUtf8(*root->GetItem(i));
      EXPECT_LT(time, now + day) << NameUtf8(*root->GetItem(i));
    }
    EXPECT_EQ(ReadOf(*root.Get(), "f3-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"), "japanese\n");
    EXPECT_EQ(ReadOf(*root.Get(), "lit{U+65E5}.txt"), "literal\n");

    // Into the Japanese folder, whose one line holds an emoji.
    TRef<IRepository> folder = OpenRepositoryUtf8(Repo->FileUrl() + "/\xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_TRUE(folder->IsListed());
    ASSERT_EQ(folder->GetCount(), 1);
    EXPECT_EQ(WideToUtf8(std::u16string_view(folder->GetItem(0)->Name, std::size_t(folder->GetItem(0)->NameLength))),
              "\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(folder->GetItem(0)->NameLength, 6);  // the emoji as two UTF-16 units
    EXPECT_EQ(ReadOf(*folder.Get(), "\xF0\x9F\x98\x80.txt"), "emoji\n");

    // The statistics read the recursive listing the same way.
    std::string recursive;
    ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "list", "--xml", "-R", Repo->FileUrl()}, &recursive,
                                    {std::string("LC_ALL=") + locale}),
              0);
    TListingStatistics figures;
    ASSERT_TRUE(CountListing(recursive, figures));
    EXPECT_EQ(figures.Files, 4);
    EXPECT_EQ(figures.Directories, 1);
    EXPECT_EQ(figures.TotalSize, 9 + 6 + 6 + 8);
  }
}

// An svn:date of 9999-12-31T23:59:59Z, seen nine hours east of UTC, is in the
// year 10000 (the text form wrote "Jan 01  10000"); the XML's UTC time reads
// exactly, whatever the zone.
TEST(RealSvnLateDate, TheLastSecondOf9999Reads) {
  qptest::TSvnRepo repo;
  repo.WriteFile("late.txt", "late\n");
  repo.MakeDir("later");
  ASSERT_EQ(repo.Commit("late"), 1);
  repo.SetRevisionProperty(1, "svn:date", "9999-12-31T23:59:59.000000Z");
  // The root's own line ("./") carries revision 1 too.
  repo.SetRevisionProperty(0, "svn:date", "9999-12-31T23:59:59.000000Z");
  test::TScopedVariable tz("TZ", "JST-9");

  TRef<IRepository> root = OpenRepositoryUtf8(repo.FileUrl());
  ASSERT_TRUE(root->IsListed());
  const std::vector<std::string> names = NamesOf(*root.Get());
  EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
            (std::multiset<std::string>{"late.txt", "later/"}));
  const std::uint64_t expected = FileTimeOfUnix(253402300799LL);
  for (std::int32_t i = 0; i < root->GetCount(); ++i) EXPECT_EQ(TimeOf(*root->GetItem(i)), expected);
}

// A shell script named svn, first on PATH, that logs each call and hands it
// to the real client.
class TCountingSvn {
 public:
  explicit TCountingSvn(const std::string& Folder) : FLog(Folder + "/svn-calls.log") {
    const std::string real = RealSvn();
    const fs::path bin = fs::path(Folder) / "counting-bin";
    fs::create_directories(bin);
    std::ofstream script(bin / "svn");
    script << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << FLog << "'\nexec '" << real << "' \"$@\"\n";
    script.close();
    fs::permissions(bin / "svn", fs::perms::owner_all);
    FPath.emplace("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str());
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(FLog);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void Clear() const { std::ofstream(FLog, std::ios::trunc); }

 private:
  static std::string RealSvn() {
    std::stringstream path(std::getenv("PATH"));
    for (std::string dir; std::getline(path, dir, ':');)
      if (fs::exists(fs::path(dir) / "svn")) return (fs::path(dir) / "svn").string();
    return "svn";
  }
  std::string FLog;
  std::optional<test::TScopedVariable> FPath;
};

TEST(RealSvnWalk, EachStepAfterTheOpenCostsOneRun) {
  qptest::TSvnRepo repo;
  repo.WriteFile("top/a.txt", "a\n");
  repo.WriteFile("top/mid/b.txt", "bb\n");
  repo.WriteFile("top/mid/low/c.txt", "ccc\n");
  repo.Commit("tree");
  const std::string url = repo.ServeUrl() + "/top";
  TCountingSvn svn(repo.Folder());

  TRef<IRepository> top = OpenRepositoryUtf8(url);
  EXPECT_EQ(svn.Calls(), (std::vector<std::string>{"ls " + repo.ServeUrl() + "@", "ls --xml " + url + "@"}));
  EXPECT_EQ(NamesOf(*top.Get()), (std::vector<std::string>{"a.txt", "mid/"}));
  svn.Clear();

  TRef<IRepository> mid = ChildOf(*top.Get(), u"mid");
  EXPECT_EQ(NamesOf(*mid.Get()), (std::vector<std::string>{"b.txt", "low/"}));
  TRef<IRepository> low = ChildOf(*mid.Get(), u"low");
  EXPECT_EQ(NamesOf(*low.Get()), (std::vector<std::string>{"c.txt"}));
  TRef<IRepository> midAgain = ParentOf(*low.Get());
  EXPECT_EQ(NamesOf(*midAgain.Get()), (std::vector<std::string>{"b.txt", "low/"}));
  TRef<IRepository> topAgain = ParentOf(*midAgain.Get());
  EXPECT_EQ(NamesOf(*topAgain.Get()), (std::vector<std::string>{"a.txt", "mid/"}));
  EXPECT_EQ(svn.Calls(), (std::vector<std::string>{"ls --xml " + url + "/mid@", "ls --xml " + url + "/mid/low@",
                                                   "ls --xml " + url + "/mid@", "ls --xml " + url + "@"}));
  for (IRepository* r : {top.Get(), mid.Get(), low.Get(), midAgain.Get(), topAgain.Get()})
    EXPECT_EQ(r->GetCapabilities(), 5);

  // A folder that no longer lists is forgotten: the next step below it
  // probes again.
  repo.Remove("top/mid/low");
  repo.Commit("gone");
  svn.Clear();
  low->Refresh();
  EXPECT_FALSE(low->IsListed());
  TRef<IRepository> gone = OpenRepositoryUtf8(url + "/mid/low/deeper");
  EXPECT_EQ(svn.Calls(), (std::vector<std::string>{"ls --xml " + url + "/mid/low@", "ls " + url + "/mid/low@",
                                                   "ls --xml " + url + "/mid/low/deeper@"}));
  EXPECT_EQ(gone->GetCapabilities(), 1);
}

}  // namespace
}  // namespace qp
