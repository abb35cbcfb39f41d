// POSIX: a copy over an existing file keeps its permission bits; a hard link
// of that name becomes a file of its own (the other names keep the old
// content).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "BrowserTestSupport.h"
#include "frame/WideString.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

mode_t ModeOf(const fs::path& Path) {
  struct stat Info = {};
  EXPECT_EQ(::lstat(Path.c_str(), &Info), 0) << Path;
  return Info.st_mode & 07777;
}

TEST(ReplacedFile, KeepsItsPermissionBitsAndLeavesOtherLinksAsTheyWere) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when cat\nout fresh\nwhen\n");
  TRef<IRepository> Repo = test::OpenRepositoryUtf8("svn://server/repo");
  const fs::path Folder = fs::u8path(Svn.PathIn("target"));
  fs::create_directories(Folder);
  const auto Copy = [&](const char16_t* Name) {
    const TFileItem Item = test::ItemNamed(Name);
    Repo->CopyFileTo(&Item, WideString(Folder.u16string()).Get());
  };
  // Set-id bits are not carried to new content.
  for (const mode_t Mode : {mode_t(0600), mode_t(0755), mode_t(0640), mode_t(04755)}) {
    const fs::path Target = Folder / "t.txt";
    std::ofstream(Target, std::ios::binary) << "old";
    ASSERT_EQ(::chmod(Target.c_str(), Mode), 0);
    Copy(u"t.txt");
    EXPECT_EQ(ReadWholeFile(Target), "fresh");
    EXPECT_EQ(ModeOf(Target), Mode & 0777) << std::oct << Mode;
  }
  // A new file takes the process's default.
  const mode_t Mask = ::umask(022);
  ::umask(Mask);
  Copy(u"new.txt");
  EXPECT_EQ(ModeOf(Folder / "new.txt"), 0666 & ~Mask);

  std::ofstream(Folder / "linked.txt", std::ios::binary) << "old";
  fs::create_hard_link(Folder / "linked.txt", Folder / "other.txt");
  Copy(u"linked.txt");
  EXPECT_EQ(ReadWholeFile(Folder / "linked.txt"), "fresh");
  EXPECT_EQ(ReadWholeFile(Folder / "other.txt"), "old");
  EXPECT_EQ(fs::hard_link_count(Folder / "linked.txt"), 1u);
}

}  // namespace
}  // namespace qp
