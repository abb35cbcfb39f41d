// The working-copy walk's steps up on Windows: every folder it asks about,
// up to and including the root, and never a step above a drive or a share
// (above a share lies a server, and above it the network). And how svn runs
// on a working copy too long to be a current folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/WorkingCopyFolder.h"
#include "frame/CodePage.h"
#include "runner/CommandLine.h"
#include "runner/ShellHelpers.h"

namespace qp {
// The system's step of the walk (commands/Windows/WorkingCopyFolder.inc).
std::u16string FolderAbove(std::u16string_view Folder);
}  // namespace qp

namespace {

// Folder and each folder above it that the walk looks at, in order.
std::vector<std::string> Walk(const char* Folder) {
  std::vector<std::string> Steps;
  for (std::u16string Current = qp::Utf8ToWide(Folder); !Current.empty(); Current = qp::FolderAbove(Current))
    Steps.push_back(qp::WideToUtf8(Current));
  return Steps;
}

TEST(FolderAbove, StopsAtTheDriveOrTheShareInEveryForm) {
  const struct {
    const char* Folder;
    std::vector<std::string> Steps;
  } Cases[] = {
      {"C:\\a\\b", {"C:\\a\\b", "C:\\a", "C:\\"}},
      {"C:/a/b/", {"C:/a/b/", "C:/a", "C:\\"}},
      {"C:\\", {"C:\\"}},
      {"\\\\server\\share\\a\\b", {"\\\\server\\share\\a\\b", "\\\\server\\share\\a", "\\\\server\\share"}},
      {"\\\\server\\share\\", {"\\\\server\\share\\"}},
      {"//server/share/a", {"//server/share/a", "//server/share"}},
      {"\\\\?\\C:\\a\\b", {"\\\\?\\C:\\a\\b", "\\\\?\\C:\\a", "\\\\?\\C:\\"}},
      {"\\\\?\\UNC\\server\\share\\a\\b",
       {"\\\\?\\UNC\\server\\share\\a\\b", "\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share"}},
      {"\\\\?\\unc\\server\\share\\a", {"\\\\?\\unc\\server\\share\\a", "\\\\?\\unc\\server\\share"}},
      {"\\\\?\\UNC\\server\\share", {"\\\\?\\UNC\\server\\share"}},
      {"\\\\?\\UNC\\server", {"\\\\?\\UNC\\server"}},
      {"\\\\.\\UNC\\server\\share\\a", {"\\\\.\\UNC\\server\\share\\a", "\\\\.\\UNC\\server\\share"}},
      {"\\\\?\\Volume{1234}\\a", {"\\\\?\\Volume{1234}\\a", "\\\\?\\Volume{1234}"}},
      {"a\\b", {"a\\b", "a"}},
      {"\\a", {"\\a"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Walk(C.Folder), C.Steps) << C.Folder;
}

// A working copy too long to be a current folder is svn's last argument, in
// its plain form, with the temporary folder as the current folder.
TEST(RunOnWorkingCopy, ALongFolderBecomesSvnsArgument) {
  const std::u16string Deep = u"C:\\wc\\" + std::u16string(280, u'd');  // 286 units
  const struct {
    std::u16string Folder;
    std::u16string Argument;  // empty: run in Folder as it is
  } Cases[] = {
      {u"C:\\wc", u""},
      {u"C:\\" + std::u16string(230, u'a'), u""},
      {Deep, Deep},
      {Deep + u"\\", Deep},
      {u"\\\\?\\" + Deep, Deep},
      {u"\\\\?\\C:\\wc", u"C:\\wc"},
      {u"\\\\?\\C:\\", u"C:\\"},
      {u"\\\\?\\UNC\\server\\share\\wc", u"\\\\server\\share\\wc"},
      {u"\\\\server\\share\\" + std::u16string(280, u'e'), u"\\\\server\\share\\" + std::u16string(280, u'e')},
  };
  for (const auto& C : Cases) {
    const qp::TWorkingCopyRun Run = qp::RunOnWorkingCopy(u"svn info --xml", C.Folder);
    if (C.Argument.empty()) {
      EXPECT_EQ(Run.CommandLine, u"svn info --xml") << qp::WideToUtf8(C.Folder);
      EXPECT_EQ(Run.Folder, C.Folder) << qp::WideToUtf8(C.Folder);
    } else {
      EXPECT_EQ(Run.CommandLine, u"svn info --xml " + qp::QuoteArgument(C.Argument)) << qp::WideToUtf8(C.Folder);
      EXPECT_EQ(Run.Folder, qp::TempFolder()) << qp::WideToUtf8(C.Folder);
    }
  }
}

}  // namespace
