// The working-copy walk's steps up on Windows: every folder it asks about,
// up to and including the root, and never a step above a drive or a share
// (above a share lies a server, and above it the network).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/CodePage.h"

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

}  // namespace
