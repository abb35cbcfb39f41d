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
  TFileTime Time{};
  EXPECT_TRUE(ReadXmlDate(Date, Time)) << Date;
  return Ticks(Time);
}

std::string ReadOf(IRepository& Repo, const TFileItem& Item) {
  AnsiRef Content = nullptr;
  Repo.ReadContent(&Item, &Content);
  std::string Bytes(AnsiView(Content));
  AnsiRelease(Content);
  return Bytes;
}

// What "svn cat" gives for Url, under the helper's own UTF-8 locale.
std::string CatOf(const std::string& Url) {
  std::string Bytes;
  EXPECT_EQ(qptest::TSvnRepo::Run({"svn", "cat", Url + "@"}, &Bytes), 0) << Url;
  return Bytes;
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
    for (const char* Name : kNames) Repo->WriteFile(Name, ContentOf(Name));
    Repo->WriteFile(std::string(kFolder) + "/" + kInner, ContentOf(kInner));
    Repo->WriteFile("same/same", ContentOf("same"));  // a folder that holds a file of its own name
    Repo->CommitAs(kAuthor, "names side by side");
    std::string Stamp;
    qptest::TSvnRepo::Run({"svn", "propget", "--revprop", "-r", "2", "svn:date", Repo->FileUrl()}, &Stamp);
    while (!Stamp.empty() && Stamp.back() == '\n') Stamp.pop_back();
    Committed = new std::string(Stamp);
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
  std::map<std::string, std::string> Truth;
  for (const char* Name : kNames) {
    Truth[Name] = CatOf(Repo->FileUrl() + "/" + Name);
    ASSERT_EQ(Truth[Name], ContentOf(Name)) << Name;
  }
  std::string PlainInfo;
  ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "info", Repo->FileUrl()}, &PlainInfo), 0);

  for (const TClientRow& Row : kRows) {
    SCOPED_TRACE(Row.Name);
    TClientEnvironment Environment(Row);
    ASSERT_TRUE(Environment.Ok()) << "no " << Row.Locale << " locale (scripts/install-deps.sh makes it)";
    if (Row.Language) {
      // The translation is in force: svn's own text differs from English.
      const fs::path Catalogue = fs::path("/usr/share/locale") / Row.Language / "LC_MESSAGES/subversion.mo";
      ASSERT_TRUE(fs::exists(Catalogue)) << Catalogue;
      std::string Translated;
      ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "info", Repo->FileUrl()}, &Translated,
                                      {std::string("LANGUAGE=") + Row.Language}),
                0);
      ASSERT_NE(Translated, PlainInfo);
    }
    ForgetListableUrls();
    TRef<IRepository> Root = OpenRepositoryUtf8(Repo->FileUrl());
    ASSERT_TRUE(Root->IsListed());

    std::map<std::string, const TFileItem*> ByName;
    for (std::int32_t i = 0; i < Root->GetCount(); ++i) ByName[NameUtf8(*Root->GetItem(i))] = Root->GetItem(i);
    ASSERT_EQ(ByName.size(), std::size(kNames) + 3);  // old.txt, フォルダ and same besides
    ASSERT_EQ(Root->GetCount(), std::int32_t(ByName.size()));  // no name twice

    const fs::path Target = fs::path(Repo->Folder()) / (std::string("copies-") + Row.Name);
    fs::create_directories(Target);
    const WideString Folder(Utf8ToWide(Target.string()));
    for (const char* Name : kNames) {
      SCOPED_TRACE(Name);
      ASSERT_EQ(ByName.count(Name), 1u);
      const TFileItem& Item = *ByName[Name];
      EXPECT_EQ(std::u16string(Item.Name, std::size_t(Item.NameLength)), Utf8ToWide(Name));
      EXPECT_EQ(Item.Size, std::int64_t(Truth[Name].size()));
      EXPECT_EQ(Item.Revision, 2);
      EXPECT_EQ(Item.Attributes, 0u);
      EXPECT_EQ(Ticks(Item.LastWriteTime), TicksOf(*Committed));
      EXPECT_EQ(ReadOf(*Root.Get(), Item), Truth[Name]);
      if (!Row.CopiesEveryName) continue;
      Root->CopyFileTo(&Item, Folder.Get());
      std::ifstream Copied(Target / fs::u8path(Name), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Copied), {}), Truth[Name]);
    }
    if (Row.CopiesEveryName) {
      EXPECT_EQ(std::size_t(std::distance(fs::directory_iterator(Target), fs::directory_iterator())),
                std::size(kNames));
    }

    // The old entry: its exact time, a time of day to the microsecond.
    ASSERT_EQ(ByName.count("old.txt"), 1u);
    EXPECT_EQ(ByName["old.txt"]->Revision, 1);
    EXPECT_EQ(Ticks(ByName["old.txt"]->LastWriteTime), TicksOf(kOldDate));

    // Into the Japanese folder, committed by the long Japanese author.
    ASSERT_EQ(ByName.count(kFolder), 1u);
    EXPECT_EQ(ByName[kFolder]->Attributes, kAttributeDirectory);
    TRef<IRepository> Inner = test::ChildOf(*Root.Get(), Utf8ToWide(kFolder));
    ASSERT_TRUE(Inner->IsListed());
    ASSERT_EQ(Inner->GetCount(), 1);
    EXPECT_EQ(NameUtf8(*Inner->GetItem(0)), kInner);
    EXPECT_EQ(ReadOf(*Inner.Get(), *Inner->GetItem(0)), CatOf(Repo->FileUrl() + "/" + kFolder + "/" + kInner));
  }
}

// A URL that names a file is no folder; a folder that holds one file of its
// own name is one, with that file in it.
TEST_F(RealSvnNames, AFileUrlIsNoFolder) {
  for (const TClientRow& Row : kRows) {
    SCOPED_TRACE(Row.Name);
    TClientEnvironment Environment(Row);
    ASSERT_TRUE(Environment.Ok());
    for (const std::string& File : {std::string("old.txt"), std::string("same/same"), std::string(kNames[0])}) {
      ForgetListableUrls();
      TRef<IRepository> Opened = OpenRepositoryUtf8(Repo->FileUrl() + "/" + File);
      EXPECT_FALSE(Opened->IsListed()) << File;
      EXPECT_EQ(Opened->GetCount(), 0) << File;
    }
    TRef<IRepository> Same = OpenRepositoryUtf8(Repo->FileUrl() + "/same");
    ASSERT_TRUE(Same->IsListed());
    ASSERT_EQ(Same->GetCount(), 1);
    EXPECT_EQ(NameUtf8(*Same->GetItem(0)), "same");
    EXPECT_EQ(Same->GetItem(0)->Attributes, 0u);
  }
}

}  // namespace
}  // namespace qp
