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
#include "support/ProbeOrder.h"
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
  const TFileItem Item = ItemNamed(Utf8ToWide(Name));
  AnsiRef Content = nullptr;
  Repo.ReadContent(&Item, &Content);
  std::string Bytes(AnsiView(Content));
  AnsiRelease(Content);
  return Bytes;
}

// Names of the entries, a directory's with a final "/".
std::vector<std::string> NamesOf(IRepository& Repo) {
  std::vector<std::string> Names;
  for (std::int32_t i = 0; i < Repo.GetCount(); ++i) {
    const TFileItem& Item = *Repo.GetItem(i);
    Names.push_back(NameUtf8(Item) + (Item.Attributes == kAttributeDirectory ? "/" : ""));
  }
  return Names;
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
  qptest::TSvnRepo OwnRepo;
  OwnRepo.WriteFile("x", "old x\n");
  OwnRepo.WriteFile("d/old.txt", "old\n");
  OwnRepo.Commit("one");
  OwnRepo.Remove("d");
  OwnRepo.WriteFile("x@1", "new x@1\n");
  OwnRepo.WriteFile("at@sign", "at sign\n");
  OwnRepo.WriteFile("trailat@", "trailing at\n");
  OwnRepo.WriteFile("d@1/new.txt", "new\n");
  OwnRepo.WriteFile("at@repo/inner.txt", "inner\n");
  ASSERT_EQ(OwnRepo.Commit("two"), 2);

  TRef<IRepository> Root = OpenRepositoryUtf8(OwnRepo.FileUrl());
  ASSERT_TRUE(Root->IsListed());
  const std::vector<std::string> Names = NamesOf(*Root.Get());
  EXPECT_EQ(std::multiset<std::string>(Names.begin(), Names.end()),
            (std::multiset<std::string>{"x", "x@1", "at@sign", "trailat@", "d@1/", "at@repo/"}));
  const std::map<std::string, std::string> Contents = {
      {"x", "old x\n"}, {"x@1", "new x@1\n"}, {"at@sign", "at sign\n"}, {"trailat@", "trailing at\n"}};
  for (const auto& [Name, Bytes] : Contents) EXPECT_EQ(ReadOf(*Root.Get(), Name), Bytes) << Name;

  const fs::path Target = fs::path(OwnRepo.Folder()) / "copies";
  fs::create_directories(Target);
  const WideString WideTarget(Utf8ToWide(Target.string()));
  const TFileItem Copied = ItemNamed(u"x@1");
  Root->CopyFileTo(&Copied, WideTarget.Get());
  std::ifstream In(Target / "x@1", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "new x@1\n");

  // Folders with "@": listed, and their parent found listable; no path the
  // host sees carries the command line's "@".
  const struct {
    const char* Folder;
    const char* Entry;
    const char* Content;
  } Folders[] = {{"d@1", "new.txt", "new\n"}, {"at@repo", "inner.txt", "inner\n"}};
  for (const auto& f : Folders) {
    const TFileItem Item = ItemNamed(Utf8ToWide(f.Folder));
    TOwnedPath ChildPath;
    Root->GetChildPath(&Item, &ChildPath.Get());
    EXPECT_EQ(WideToUtf8(ChildPath.VirtualPath()), OwnRepo.FileUrl() + "/" + f.Folder);
    ForgetListableUrls();  // the child probes its parent itself
    TRef<IRepository> Child = test::OpenPath(ChildPath);
    ASSERT_TRUE(Child->IsListed()) << f.Folder;
    EXPECT_EQ(Child->GetCapabilities(), 5) << f.Folder;
    EXPECT_EQ(NamesOf(*Child.Get()), std::vector<std::string>{f.Entry}) << f.Folder;
    EXPECT_EQ(ReadOf(*Child.Get(), f.Entry), f.Content) << f.Folder;
    TOwnedPath Up;
    Child->GetParentPath(&Up.Get());
    EXPECT_EQ(WideToUtf8(Up.VirtualPath()), OwnRepo.FileUrl());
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
  const std::uint64_t Now = FileTimeOfUnix(std::time(nullptr));
  const std::uint64_t Day = 86400ULL * 10000000ULL;
  for (const char* Locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(Locale);
    test::TScopedLocale Scoped(Locale);
    if (!Scoped.Ok()) GTEST_SKIP() << "no " << Locale << " locale";
    TRef<IRepository> Root = OpenRepositoryUtf8(Repo->FileUrl());
    ASSERT_TRUE(Root->IsListed());
    const std::vector<std::string> Names = NamesOf(*Root.Get());
    EXPECT_EQ(std::multiset<std::string>(Names.begin(), Names.end()),
              (std::multiset<std::string>{"f3-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "\xE6\x97\xA5\xE6\x9C\xAC/",
                                          "plain.txt", "lit{U+65E5}.txt"}));
    for (std::int32_t i = 0; i < Root->GetCount(); ++i) {
      const std::uint64_t Time = TimeOf(*Root->GetItem(i));
      EXPECT_GT(Time, Now - Day) << NameUtf8(*Root->GetItem(i));
      EXPECT_LT(Time, Now + Day) << NameUtf8(*Root->GetItem(i));
    }
    EXPECT_EQ(ReadOf(*Root.Get(), "f3-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"), "japanese\n");
    EXPECT_EQ(ReadOf(*Root.Get(), "lit{U+65E5}.txt"), "literal\n");

    // Into the Japanese folder, whose one line holds an emoji.
    TRef<IRepository> Folder = OpenRepositoryUtf8(Repo->FileUrl() + "/\xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_TRUE(Folder->IsListed());
    ASSERT_EQ(Folder->GetCount(), 1);
    EXPECT_EQ(WideToUtf8(std::u16string_view(Folder->GetItem(0)->Name, std::size_t(Folder->GetItem(0)->NameLength))),
              "\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(Folder->GetItem(0)->NameLength, 6);  // the emoji as two UTF-16 units
    EXPECT_EQ(ReadOf(*Folder.Get(), "\xF0\x9F\x98\x80.txt"), "emoji\n");

    // The statistics read the recursive listing the same way.
    std::string Recursive;
    ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "list", "--xml", "-R", Repo->FileUrl()}, &Recursive,
                                    {std::string("LC_ALL=") + Locale}),
              0);
    TListingStatistics Figures;
    ASSERT_TRUE(CountListing(Recursive, Figures));
    EXPECT_EQ(Figures.Files, 4);
    EXPECT_EQ(Figures.Directories, 1);
    EXPECT_EQ(Figures.TotalSize, 9 + 6 + 6 + 8);
  }
}

// An svn:date of 9999-12-31T23:59:59Z, seen nine hours east of UTC, is in the
// year 10000 (the text form wrote "Jan 01  10000"); the XML's UTC time reads
// exactly, whatever the zone.
TEST(RealSvnLateDate, TheLastSecondOf9999Reads) {
  qptest::TSvnRepo OwnRepo;
  OwnRepo.WriteFile("late.txt", "late\n");
  OwnRepo.MakeDir("later");
  ASSERT_EQ(OwnRepo.Commit("late"), 1);
  OwnRepo.SetRevisionProperty(1, "svn:date", "9999-12-31T23:59:59.000000Z");
  // The root's own line ("./") carries revision 1 too.
  OwnRepo.SetRevisionProperty(0, "svn:date", "9999-12-31T23:59:59.000000Z");
  test::TScopedVariable Tz("TZ", "JST-9");

  TRef<IRepository> Root = OpenRepositoryUtf8(OwnRepo.FileUrl());
  ASSERT_TRUE(Root->IsListed());
  const std::vector<std::string> Names = NamesOf(*Root.Get());
  EXPECT_EQ(std::multiset<std::string>(Names.begin(), Names.end()),
            (std::multiset<std::string>{"late.txt", "later/"}));
  const std::uint64_t Expected = FileTimeOfUnix(253402300799LL);
  for (std::int32_t i = 0; i < Root->GetCount(); ++i) EXPECT_EQ(TimeOf(*Root->GetItem(i)), Expected);
}

// A shell script named svn, first on PATH, that logs each call and hands it
// to the real client.
class TCountingSvn {
 public:
  explicit TCountingSvn(const std::string& Folder) : FLog(Folder + "/svn-calls.log") {
    const std::string Real = RealSvn();
    const fs::path Bin = fs::path(Folder) / "counting-bin";
    fs::create_directories(Bin);
    std::ofstream Script(Bin / "svn");
    Script << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << FLog << "'\nexec '" << Real << "' \"$@\"\n";
    Script.close();
    fs::permissions(Bin / "svn", fs::perms::owner_all);
    FPath.emplace("PATH", (Bin.string() + ":" + std::getenv("PATH")).c_str());
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> Lines;
    std::ifstream In(FLog);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
  }
  void Clear() const { std::ofstream(FLog, std::ios::trunc); }

 private:
  static std::string RealSvn() {
    std::stringstream Path(std::getenv("PATH"));
    for (std::string Dir; std::getline(Path, Dir, ':');)
      if (fs::exists(fs::path(Dir) / "svn")) return (fs::path(Dir) / "svn").string();
    return "svn";
  }
  std::string FLog;
  std::optional<test::TScopedVariable> FPath;
};

TEST(RealSvnWalk, EachStepAfterTheOpenCostsOneRun) {
  qptest::TSvnRepo OwnRepo;
  OwnRepo.WriteFile("top/a.txt", "a\n");
  OwnRepo.WriteFile("top/mid/b.txt", "bb\n");
  OwnRepo.WriteFile("top/mid/low/c.txt", "ccc\n");
  OwnRepo.Commit("tree");
  const std::string Url = OwnRepo.ServeUrl() + "/top";
  TCountingSvn Svn(OwnRepo.Folder());

  TRef<IRepository> Top = OpenRepositoryUtf8(Url);
  EXPECT_EQ(qptest::ProbesBeside(Svn.Calls()),
            (std::vector<std::string>{"ls " + OwnRepo.ServeUrl() + "@", "ls --xml " + Url + "@"}));
  EXPECT_EQ(NamesOf(*Top.Get()), (std::vector<std::string>{"a.txt", "mid/"}));
  Svn.Clear();

  TRef<IRepository> Mid = ChildOf(*Top.Get(), u"mid");
  EXPECT_EQ(NamesOf(*Mid.Get()), (std::vector<std::string>{"b.txt", "low/"}));
  TRef<IRepository> Low = ChildOf(*Mid.Get(), u"low");
  EXPECT_EQ(NamesOf(*Low.Get()), (std::vector<std::string>{"c.txt"}));
  TRef<IRepository> MidAgain = ParentOf(*Low.Get());
  EXPECT_EQ(NamesOf(*MidAgain.Get()), (std::vector<std::string>{"b.txt", "low/"}));
  TRef<IRepository> TopAgain = ParentOf(*MidAgain.Get());
  EXPECT_EQ(NamesOf(*TopAgain.Get()), (std::vector<std::string>{"a.txt", "mid/"}));
  EXPECT_EQ(Svn.Calls(), (std::vector<std::string>{"ls --xml " + Url + "/mid@", "ls --xml " + Url + "/mid/low@",
                                                   "ls --xml " + Url + "/mid@", "ls --xml " + Url + "@"}));
  for (IRepository* r : {Top.Get(), Mid.Get(), Low.Get(), MidAgain.Get(), TopAgain.Get()})
    EXPECT_EQ(r->GetCapabilities(), 5);

  // A folder that no longer lists is forgotten: the next step below it
  // probes again.
  OwnRepo.Remove("top/mid/low");
  OwnRepo.Commit("gone");
  Svn.Clear();
  Low->Refresh();
  EXPECT_FALSE(Low->IsListed());
  TRef<IRepository> Gone = OpenRepositoryUtf8(Url + "/mid/low/deeper");
  EXPECT_EQ(qptest::ProbesBeside(Svn.Calls()),
            (std::vector<std::string>{"ls --xml " + Url + "/mid/low@", "ls " + Url + "/mid/low@",
                                      "ls --xml " + Url + "/mid/low/deeper@"}));
  EXPECT_EQ(Gone->GetCapabilities(), 1);
}

}  // namespace
}  // namespace qp
