// Names, authors and times as the repository holds them, whatever the
// client's locale and language: the real svn client under C.UTF-8, the
// Japanese locale, the C locale and translated into German, French and
// Norwegian. Each name is listed, viewed and copied as itself and compared
// byte for byte with what "svn cat" gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "BrowserTestSupport.h"
#include "ScopedEnvironment.h"
#include "browser/ListableUrls.h"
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

// Side by side with the names a text listing took them for: folded,
// decomposed, escaped, cut or trimmed there.
const char* const kNames[] = {
    "caf\xC3\xA9.txt",                                    // café.txt
    "cafe.txt",                                           //
    "\xE3\x82\xAC.txt",                                   // ガ.txt
    "\xE3\x82\xAB.txt",                                   // カ.txt
    "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3.txt",           // ＡＢＣ.txt
    "ABC.txt",                                            //
    "\xE2\x91\xA0.txt",                                   // ①.txt
    "1.txt",                                              //
    "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85",   // ｶﾀｶﾅ
    "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",   // カタカナ
    "notes ",                                             // a trailing blank
    "notes",                                              //
    "\xF0\x9F\x98\x80.txt",                               // 😀.txt
    "{U+0041}\xE6\x97\xA5\xE6\x9C\xAC",                   // {U+0041}日本
};
const char kFolder[] = "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80";  // フォルダ
const char kInner[] = "\xE4\xB8\xAD.txt";                                   // 中.txt
// Eight characters, 24 bytes: the text form cut it at 16 bytes.
const char kAuthor[] = "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E\xE6\xAC\xA1\xE9\x83\x8E\xE4\xB8\x89\xE9\x83\x8E";
// More than six months ago, with a time of day and a fraction: the text form
// showed "Feb 29  2020", midnight.
const char kOldDate[] = "2020-02-29T13:14:15.123456Z";

std::string ContentOf(const std::string& Name) { return "the bytes of " + Name + "\n"; }

std::uint64_t Ticks(const TFileTime& Time) { return (std::uint64_t(Time.High) << 32) | Time.Low; }

std::uint64_t TicksOf(const std::string& Date) {
  TFileTime time{};
  EXPECT_TRUE(ReadXmlDate(Date, time)) << Date;
  return Ticks(time);
}

std::string ReadOf(IRepository& Repo, const TFileItem& Item) {
  AnsiRef content = nullptr;
  Repo.ReadContent(&Item, &content);
  std::string bytes(AnsiView(content));
  AnsiRelease(content);
  return bytes;
}

// What "svn cat" gives for Url, under the helper's own UTF-8 locale.
std::string CatOf(const std::string& Url) {
  std::string bytes;
  EXPECT_EQ(qptest::TSvnRepo::Run({"svn", "cat", Url + "@"}, &bytes), 0) << Url;
  return bytes;
}

// One environment of the client: its locale, and its language when given.
struct TClientRow {
  const char* Name;
  const char* Locale;
  const char* Language;  // null: the locale's own
  // A local file of a non-ASCII name can be made: not under the C locale,
  // whose codeset holds no such name (the copy is refused there).
  bool CopiesEveryName;
};
const TClientRow kRows[] = {
    {"C.UTF-8", "C.UTF-8", nullptr, true},
    {"ja_JP.UTF-8", "ja_JP.UTF-8", nullptr, true},
    {"LC_ALL=C", "C", nullptr, false},
    {"German", "C.UTF-8", "de", true},
    {"French", "C.UTF-8", "fr", true},
    {"Norwegian", "C.UTF-8", "nb", true},
};

// The client in one row's environment, for this process's children; the
// translation's catalogue must be installed, else the row would test nothing.
class TClientEnvironment {
 public:
  explicit TClientEnvironment(const TClientRow& Row) : FLocale(Row.Locale) {
    if (Row.Language) FLanguage.emplace("LANGUAGE", Row.Language);
  }
  bool Ok() const { return FLocale.Ok(); }

 private:
  test::TScopedLocale FLocale;
  std::optional<test::TScopedVariable> FLanguage;
};

class RealSvnNames : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Repo = new qptest::TSvnRepo;
    Repo->WriteFile("old.txt", ContentOf("old.txt"));
    Repo->CommitAs("builder", "an old file");
    Repo->SetRevisionProperty(1, "svn:date", kOldDate);
    for (const char* name : kNames) Repo->WriteFile(name, ContentOf(name));
    Repo->WriteFile(std::string(kFolder) + "/" + kInner, ContentOf(kInner));
    Repo->WriteFile("same/same", ContentOf("same"));  // a folder that holds a file of its own name
    Repo->CommitAs(kAuthor, "names side by side");
    std::string stamp;
    qptest::TSvnRepo::Run({"svn", "propget", "--revprop", "-r", "2", "svn:date", Repo->FileUrl()}, &stamp);
    while (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
    Committed = new std::string(stamp);
  }
  static void TearDownTestSuite() {
    delete Repo;
    Repo = nullptr;
    delete Committed;
    Committed = nullptr;
  }
  static qptest::TSvnRepo* Repo;
  static std::string* Committed;  // the svn:date of revision 2
};
qptest::TSvnRepo* RealSvnNames::Repo = nullptr;
std::string* RealSvnNames::Committed = nullptr;

TEST_F(RealSvnNames, EachNameIsListedViewedAndCopiedAsItself) {
  // The names' URLs as svn writes them; "svn cat" gives each file's truth.
  std::map<std::string, std::string> truth;
  for (const char* name : kNames) {
    truth[name] = CatOf(Repo->FileUrl() + "/" + name);
    ASSERT_EQ(truth[name], ContentOf(name)) << name;
  }
  std::string plainInfo;
  ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "info", Repo->FileUrl()}, &plainInfo), 0);

  for (const TClientRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    TClientEnvironment environment(row);
    ASSERT_TRUE(environment.Ok()) << "no " << row.Locale << " locale (scripts/install-deps.sh makes it)";
    if (row.Language) {
      // The translation is in force: svn's own text differs from English.
      const fs::path catalogue = fs::path("/usr/share/locale") / row.Language / "LC_MESSAGES/subversion.mo";
      ASSERT_TRUE(fs::exists(catalogue)) << catalogue;
      std::string translated;
      ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "info", Repo->FileUrl()}, &translated,
                                      {std::string("LANGUAGE=") + row.Language}),
                0);
      ASSERT_NE(translated, plainInfo);
    }
    ForgetListableUrls();
    TRef<IRepository> root = OpenRepositoryUtf8(Repo->FileUrl());
    ASSERT_TRUE(root->IsListed());

    std::map<std::string, const TFileItem*> byName;
    for (std::int32_t i = 0; i < root->GetCount(); ++i) byName[NameUtf8(*root->GetItem(i))] = root->GetItem(i);
    ASSERT_EQ(byName.size(), std::size(kNames) + 3);  // old.txt, フォルダ and same besides
    ASSERT_EQ(root->GetCount(), std::int32_t(byName.size()));  // no name twice

    const fs::path target = fs::path(Repo->Folder()) / (std::string("copies-") + row.Name);
    fs::create_directories(target);
    const WideString folder(Utf8ToWide(target.string()));
    for (const char* name : kNames) {
      SCOPED_TRACE(name);
      ASSERT_EQ(byName.count(name), 1u);
      const TFileItem& item = *byName[name];
      EXPECT_EQ(std::u16string(item.Name, std::size_t(item.NameLength)), Utf8ToWide(name));
      EXPECT_EQ(item.Size, std::int64_t(truth[name].size()));
      EXPECT_EQ(item.Revision, 2);
      EXPECT_EQ(item.Attributes, 0u);
      EXPECT_EQ(Ticks(item.LastWriteTime), TicksOf(*Committed));
      EXPECT_EQ(ReadOf(*root.Get(), item), truth[name]);
      if (!row.CopiesEveryName) continue;
      root->CopyFileTo(&item, folder.Get());
      std::ifstream copied(target / fs::u8path(name), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), truth[name]);
    }
    if (row.CopiesEveryName) {
      EXPECT_EQ(std::size_t(std::distance(fs::directory_iterator(target), fs::directory_iterator())),
                std::size(kNames));
    }

    // The old entry: its exact time, a time of day to the microsecond.
    ASSERT_EQ(byName.count("old.txt"), 1u);
    EXPECT_EQ(byName["old.txt"]->Revision, 1);
    EXPECT_EQ(Ticks(byName["old.txt"]->LastWriteTime), TicksOf(kOldDate));

    // Into the Japanese folder, committed by the long Japanese author.
    ASSERT_EQ(byName.count(kFolder), 1u);
    EXPECT_EQ(byName[kFolder]->Attributes, kAttributeDirectory);
    TRef<IRepository> inner = test::ChildOf(*root.Get(), Utf8ToWide(kFolder));
    ASSERT_TRUE(inner->IsListed());
    ASSERT_EQ(inner->GetCount(), 1);
    EXPECT_EQ(NameUtf8(*inner->GetItem(0)), kInner);
    EXPECT_EQ(ReadOf(*inner.Get(), *inner->GetItem(0)), CatOf(Repo->FileUrl() + "/" + kFolder + "/" + kInner));
  }
}

// A URL that names a file is no folder; a folder that holds one file of its
// own name is one, with that file in it.
TEST_F(RealSvnNames, AFileUrlIsNoFolder) {
  for (const TClientRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    TClientEnvironment environment(row);
    ASSERT_TRUE(environment.Ok());
    for (const std::string& file : {std::string("old.txt"), std::string("same/same"), std::string(kNames[0])}) {
      ForgetListableUrls();
      TRef<IRepository> repo = OpenRepositoryUtf8(Repo->FileUrl() + "/" + file);
      EXPECT_FALSE(repo->IsListed()) << file;
      EXPECT_EQ(repo->GetCount(), 0) << file;
    }
    TRef<IRepository> same = OpenRepositoryUtf8(Repo->FileUrl() + "/same");
    ASSERT_TRUE(same->IsListed());
    ASSERT_EQ(same->GetCount(), 1);
    EXPECT_EQ(NameUtf8(*same->GetItem(0)), "same");
    EXPECT_EQ(same->GetItem(0)->Attributes, 0u);
  }
}

}  // namespace
}  // namespace qp
