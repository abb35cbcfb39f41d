// Windows: a copy over an existing file keeps what the user set on that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "BrowserTestSupport.h"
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

}  // namespace
}  // namespace qp
