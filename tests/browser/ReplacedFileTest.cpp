// Windows: a copy over an existing file keeps what the user set on that file,
// and a copy that a scanner holds open is waited for and never lost.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "browser/PendingFile.h"
#include "frame/WideString.h"
#include "support/SvnDouble.h"

// After the project's headers, whose names the system's macros would hide.
#include <windows.h>

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

TEST(ReplacedFile, AHiddenTargetStaysHidden) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when cat\nout fresh\nwhen\n");
  TRef<IRepository> Repo = test::OpenRepositoryUtf8("svn://server/repo");
  const fs::path Folder = fs::u8path(Svn.PathIn("target"));
  fs::create_directories(Folder);
  for (const char16_t* Name : {u"hidden.txt", u"\u03BA\u03C1\u03C5\u03C6\u03CC.txt"}) {
    const fs::path Target = Folder / Name;
    std::ofstream(Target, std::ios::binary) << "old";
    ASSERT_TRUE(SetFileAttributesW(Target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const TFileItem Item = test::ItemNamed(Name);
    Repo->CopyFileTo(&Item, WideString(Folder.u16string()).Get());
    EXPECT_EQ(ReadWholeFile(Target), "fresh");
    const DWORD Attributes = GetFileAttributesW(Target.c_str());
    ASSERT_NE(Attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(Attributes & FILE_ATTRIBUTE_HIDDEN) << std::hex << Attributes;
  }
  // A new file is a plain file.
  const TFileItem Item = test::ItemNamed(u"new.txt");
  Repo->CopyFileTo(&Item, WideString(Folder.u16string()).Get());
  EXPECT_EQ(ReadWholeFile(Folder / "new.txt"), "fresh");
  EXPECT_FALSE(GetFileAttributesW((Folder / "new.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// The copy itself held open after its write (a scanner reads a new file as it
// is closed): the move waits for it; held for good, no bytes are lost: the
// target stays as it was, or, when a replace has removed it already, the
// copy stays under its temporary name.
TEST(ReplacedFile, ACopyHeldOpenAfterItsWriteWaitsAndIsNeverLost) {
  qptest::TSvnDouble Svn;
  const fs::path Folder = fs::u8path(Svn.PathIn("target"));
  fs::create_directories(Folder);
  for (const bool ForGood : {false, true}) {
    SCOPED_TRACE(ForGood ? "held for good" : "held for a moment");
    std::ofstream(Folder / "t.txt", std::ios::binary) << "old";
    TPendingFile File;
    ASSERT_TRUE(File.Open(Folder.u16string(), u"t.txt"));
    ASSERT_TRUE(File.Write("data", 4));
    fs::path Temp;
    for (const auto& Entry : fs::directory_iterator(Folder))
      if (Entry.path().filename().u16string().rfind(u"~qp", 0) == 0) Temp = Entry.path();
    ASSERT_FALSE(Temp.empty());
    HANDLE Scanner = CreateFileW(Temp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Scanner, INVALID_HANDLE_VALUE);
    std::thread Release([&] {
      if (ForGood) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      CloseHandle(std::exchange(Scanner, INVALID_HANDLE_VALUE));
    });
    const bool Committed = File.Commit();
    Release.join();
    if (Scanner != INVALID_HANDLE_VALUE) CloseHandle(Scanner);
    std::vector<fs::path> Left;
    for (const auto& Entry : fs::directory_iterator(Folder)) Left.push_back(Entry.path());
    if (!ForGood) {
      EXPECT_TRUE(Committed);
      EXPECT_EQ(ReadWholeFile(Folder / "t.txt"), "data");
      EXPECT_EQ(Left, std::vector<fs::path>{Folder / "t.txt"});
    } else {
      // Nothing beside the target but the copy, which cannot be removed
      // while the scanner holds it.
      EXPECT_FALSE(Committed);
      for (const fs::path& Path : Left) EXPECT_TRUE(Path == Folder / "t.txt" || Path == Temp) << Path;
      if (fs::exists(Folder / "t.txt"))
        EXPECT_EQ(ReadWholeFile(Folder / "t.txt"), "old");
      else
        EXPECT_EQ(ReadWholeFile(Temp), "data");
    }
    for (const fs::path& Path : Left) fs::remove(Path);
  }
}

}  // namespace
}  // namespace qp
