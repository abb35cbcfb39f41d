// svn's words in the module's boxes on Windows are read in the code page svn
// writes them in, the thread's (the user's locale), not the system's: an
// English system (1252) with a Japanese user (932) shows Japanese names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HostTestSupport.h"
#include "frame/CodePage.h"
#include "host/core/Session.h"
#include "support/SvnDouble.h"
#include "support/Windows/ThreadLocale.h"

#include <windows.h>

namespace {

using namespace qp::host;

using qptest::TThreadLocale;

// A folder of the drive's root, removed at the end with what it holds.
class TRootFolder {
 public:
  explicit TRootFolder(const wchar_t* Path) : FPath(Path) { ::CreateDirectoryW(Path, nullptr); }
  ~TRootFolder() { ::RemoveDirectoryW(FPath); }
  TRootFolder(const TRootFolder&) = delete;
  TRootFolder& operator=(const TRootFolder&) = delete;

 private:
  const wchar_t* FPath;
};

TEST(SvnWordsInBoxes, GoToInAFolderThatIsNoWorkingCopyShowsItsNameInTheUsersCodePage) {
  ASSERT_NE(::GetACP(), 932u) << "the case needs a system code page other than the user's";
  const TRootFolder Folder(L"C:\\\u4f5c\u696d");  // C:\作業
  ASSERT_NE(::GetFileAttributesW(L"C:\\\u4f5c\u696d"), INVALID_FILE_ATTRIBUTES);
  // "C:\作業" as code page 932 writes it; the system's code page reads it otherwise.
  const std::string Shift = "C:\\\x8d\xec\x8b\xc6";
  EXPECT_NE(qp::AnsiToWide(Shift), u"C:\\\u4f5c\u696d");

  qptest::TSvnDouble Svn;
  Svn.Scenario("when info\nerr svn: E155007: 'C:\\\\\\x8d\\xec\\x8b\\xc6' is not a working copy\\r\\n\nexit 1\n");
  std::ostringstream Out, Err;
  TSession Session(Out, Err);
  std::vector<TMessageBox> Boxes;
  Session.Hooks().ShowMessage = [&](const TMessageBox& Box) {
    Boxes.push_back(Box);
    return 1;
  };
  TSessionOptions Options;
  Options.PluginFile = hosttest::PluginFile();
  Options.StartFolder = "C:\\\xe4\xbd\x9c\xe6\xa5\xad";
  ASSERT_TRUE(Session.Start(Options)) << Err.str();

  const TThreadLocale Japanese(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT));
  EXPECT_EQ(Session.RunScript("run SVNToRepository"), TStatus::Failed) << Out.str();
  ASSERT_EQ(Boxes.size(), 1u) << Out.str() << Err.str();
  EXPECT_EQ(Boxes[0].Caption, "Quillpost");
  EXPECT_NE(Boxes[0].Text.find("\r\n\r\nsvn: E155007: 'C:\\\xe4\xbd\x9c\xe6\xa5\xad' is not a working copy"),
            std::string::npos)
      << Boxes[0].Text;
  const std::vector<qptest::TSvnCall> Calls = Svn.Calls();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Args[0], "info");
  EXPECT_NE(Calls[0].Folder.find("\xe4\xbd\x9c\xe6\xa5\xad"), std::string::npos) << Calls[0].Folder;
}

}  // namespace
