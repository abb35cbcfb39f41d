// Folders copied out of a repository with the real client: the copy holds
// what svn export writes, and a copy that cannot be whole leaves nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "BrowserTestSupport.h"
#include "frame/CodePage.h"
#include "frame/HostExports.h"
#include "frame/WideString.h"
#include "runner/Process.h"
#include "support/MessageBoxes.h"
#include "support/SvnRepo.h"

// The program's host entries: the module's boxes are recorded.
extern "C" const qp::THostExport QP_HOST_EXPORT_TABLE[] = {
    {QP_DESKTOP_MESSAGEBOXW, qp::ExportAddress(&qptest::RecordMessageBox)},
    {nullptr, nullptr},
};

namespace qp {
namespace {

namespace fs = std::filesystem;

// Every entry below Root by its path: "dir" for a folder, else the bytes.
std::map<std::string, std::string> Tree(const fs::path& Root) {
  std::map<std::string, std::string> Out;
  for (const auto& Entry : fs::recursive_directory_iterator(Root)) {
    const std::string Path = fs::relative(Entry.path(), Root).u8string();
    if (Entry.is_directory()) {
      Out[Path] = "dir";
    } else {
      std::ifstream In(Entry.path(), std::ios::binary);
      Out[Path] = std::string(std::istreambuf_iterator<char>(In), {});
    }
  }
  return Out;
}

std::set<std::string> Names(const fs::path& Folder) {
  std::set<std::string> Out;
  for (const auto& Entry : fs::directory_iterator(Folder)) Out.insert(Entry.path().filename().u8string());
  return Out;
}

class FolderExport : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Repo = new qptest::TSvnRepo;
    std::string Binary;
    for (int i = 0; i < 5000; ++i) Binary.push_back(char((i * 13) % 256));
    Repo->WriteFile("tree/a.txt", "top\n");
    Repo->WriteFile("tree/v@", "at\n");
    Repo->WriteFile("tree/-x.txt", "dash\n");
    Repo->WriteFile("tree/sub/b.bin", Binary);
    Repo->WriteFile("tree/sub/deeper/日本語 名.txt", "japanese\n");
    Repo->MakeDir("tree/empty");
    Repo->MakeDir("tree/sub/empty too");
    Repo->WriteFile("japanese/日本語.txt", "x\n");
    std::string Big;
    for (int i = 0; i < (24 << 20); ++i) Big.push_back(char((i * 2654435761u) >> 24));
    Repo->WriteFile("big/large.bin", Big);
    Repo->Commit("fixture");
  }
  static void TearDownTestSuite() {
    delete Repo;
    Repo = nullptr;
  }
  void SetUp() override {
    Target = fs::path(Repo->Folder()) / ("copies-" + std::to_string(++Runs));
    fs::create_directories(Target);
    qptest::ClearBoxes();
  }

  // Copies the folder entry Name of the repository's root into Target.
  void CopyOut(const char16_t* Name) {
    TRef<IRepository> Root = test::OpenRepositoryUtf8(Repo->FileUrl());
    const TFileItem* Item = nullptr;
    for (std::int32_t i = 0; i < Root->GetCount(); ++i)
      if (test::NameUtf8(*Root->GetItem(i)) == WideToUtf8(Name)) Item = Root->GetItem(i);
    ASSERT_NE(Item, nullptr);
    ASSERT_TRUE(Item->Flags & kFlagDirectory);
    const WideString Folder(Utf8ToWide(Target.u8string()));
    Root->CopyFileTo(Item, Folder.Get());
  }

  static qptest::TSvnRepo* Repo;
  static int Runs;
  fs::path Target;
};

qptest::TSvnRepo* FolderExport::Repo = nullptr;
int FolderExport::Runs = 0;

TEST_F(FolderExport, HoldsWhatSvnExportWritesAndReplacesNothing) {
  CopyOut(u"tree");
  EXPECT_TRUE(qptest::RecordedBoxes().empty());
  const fs::path Expected = fs::path(Repo->Folder()) / "exported";
  ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "export", "-q", Repo->FileUrl() + "/tree@", Expected.string()}), 0);
  const auto Copied = Tree(Target / "tree");
  EXPECT_EQ(Copied, Tree(Expected));
  EXPECT_EQ(Copied.at("empty"), "dir");
  EXPECT_EQ(Copied.at("sub/empty too"), "dir");
  EXPECT_EQ(Names(Target), std::set<std::string>{"tree"});  // no temporary folder beside it

  // Again: the folder there stays as it is, and the box says so.
  std::ofstream(Target / "tree" / "mine.txt") << "mine";
  CopyOut(u"tree");
  ASSERT_EQ(qptest::RecordedBoxes().size(), 1u);
  EXPECT_NE(qptest::RecordedBoxes()[0].Text.find(u"すでに「tree」があります"), std::u16string::npos);
  auto Kept = Copied;
  Kept["mine.txt"] = "mine";
  EXPECT_EQ(Tree(Target / "tree"), Kept);
  EXPECT_EQ(Names(Target), std::set<std::string>{"tree"});

  // A file of that name is not replaced either.
  fs::remove_all(Target / "tree");
  std::ofstream(Target / "tree") << "a file";
  CopyOut(u"tree");
  EXPECT_EQ(qptest::RecordedBoxes().size(), 2u);
  EXPECT_EQ(Names(Target), std::set<std::string>{"tree"});
  EXPECT_TRUE(fs::is_regular_file(Target / "tree"));
}

// Cancelled while svn writes into the temporary folder.
fs::path gWatched;
bool gCancelledDuringExport = false;
bool CancelOnceTheExportHasBegun() {
  for (const auto& Entry : fs::directory_iterator(gWatched))
    if (Entry.path().filename().u8string().rfind("~qp", 0) == 0) return gCancelledDuringExport = true;
  return false;
}

TEST_F(FolderExport, ACancelLeavesNothing) {
  gWatched = Target;
  gCancelledDuringExport = false;
  const TCancelCheck Previous = SetCancelCheck(CancelOnceTheExportHasBegun);
  CopyOut(u"big");
  SetCancelCheck(Previous);
  EXPECT_TRUE(gCancelledDuringExport);
  EXPECT_TRUE(qptest::RecordedBoxes().empty());  // a cancel shows nothing
  EXPECT_EQ(Names(Target), std::set<std::string>{});
}

// A name inside that the system cannot give a file (here: Japanese under
// the C locale, whose codeset is ASCII) fails the copy before anything is
// written, with a box naming it; a folder gone from the repository fails
// the same way.
TEST_F(FolderExport, AFailedExportLeavesNothing) {
  {
    const std::string Old = std::setlocale(LC_ALL, nullptr);
    const char* Env = std::getenv("LC_ALL");
    const std::string OldEnv = Env ? Env : "";
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", "C", 1);
    CopyOut(u"japanese");
    std::setlocale(LC_ALL, Old.c_str());
    if (Env) setenv("LC_ALL", OldEnv.c_str(), 1); else unsetenv("LC_ALL");
  }
  ASSERT_EQ(qptest::RecordedBoxes().size(), 1u);
  EXPECT_NE(qptest::RecordedBoxes()[0].Text.find(u"「日本語.txt」"), std::u16string::npos)
      << WideToUtf8(qptest::RecordedBoxes()[0].Text);
  EXPECT_EQ(Names(Target), std::set<std::string>{});

  qptest::ClearBoxes();
  TRef<IRepository> Root = test::OpenRepositoryUtf8(Repo->FileUrl());
  ASSERT_EQ(qptest::TSvnRepo::Run({"svn", "delete", "-q", "-m", "gone", Repo->FileUrl() + "/japanese"}), 0);
  for (std::int32_t i = 0; i < Root->GetCount(); ++i) {
    if (test::NameUtf8(*Root->GetItem(i)) != "japanese") continue;
    const WideString Folder(Utf8ToWide(Target.u8string()));
    Root->CopyFileTo(Root->GetItem(i), Folder.Get());
  }
  EXPECT_EQ(qptest::RecordedBoxes().size(), 1u);
  EXPECT_EQ(Names(Target), std::set<std::string>{});
}

}  // namespace
}  // namespace qp
