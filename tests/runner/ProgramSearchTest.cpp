// The search for the program file in the host program's folder and on PATH,
// on a made-up file system: which file a word names, and which folders are
// never looked in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frame/CodePage.h"
#include "runner/ProgramSearch.h"

namespace {

using qp::FindProgramFile;

struct TSearch {
  const char* Word;
  const char* PathList;
  const char* Found;  // "" when nothing is found
  const char* ProgramFolder = "";
};

TEST(ProgramSearch, FindsTheFileBesideTheProgramOrTheFirstOnPathOnly) {
  const std::set<std::u16string> Files = {
      u"C:\\first\\svn.exe", u"C:\\second\\svn.exe", u"C:\\second\\svn", u"C:\\tools\\svn.bat",
      u"\\\\server\\share\\svn.exe", u"D:/slash/svn.exe", u"C:\\quoted dir\\svn.exe",
      u"C:\\first\\svn.com",  // named with its extension only
      u"C:\\x\\Linux-program", u"C:\\x\\prog.exe",
      u"svn.exe", u".\\svn.exe", u"bin\\svn.exe", u"\\svn.exe", u"C:svn.exe",  // the current folder's, relative
  };
  const TSearch Cases[] = {
      {"svn", "C:\\first;C:\\second", "C:\\first\\svn.exe"},
      {"svn", "C:\\empty;C:\\second\\", "C:\\second\\svn.exe"},  // in order; a trailing separator kept single
      {"svn", "C:\\tools", ""},                                   // only ".exe" is appended
      {"svn.com", "C:\\first", "C:\\first\\svn.com"},             // a word with an extension keeps it
      {"svn", ";;\"C:\\quoted dir\";C:\\first", "C:\\quoted dir\\svn.exe"},
      {"svn", "\\\\server\\share", "\\\\server\\share\\svn.exe"},
      {"svn", "D:/slash/", "D:/slash/svn.exe"},
      // Folders that would be taken against the current folder are skipped.
      {"svn", ".;bin;\\;C:;C:.", ""},
      {"svn", ".;C:\\second", "C:\\second\\svn.exe"},
      {"svn", "", ""},
      {"", "C:\\first", ""},
      // A word with a folder names its file directly, PATH aside.
      {"C:\\x\\prog", "C:\\first", "C:\\x\\prog.exe"},
      {"C:\\x\\Linux-program", "C:\\first", "C:\\x\\Linux-program"},
      {"C:\\x\\missing", "C:\\first", ""},
      // The host program's folder comes before PATH; one that is not fully
      // qualified is skipped like a folder of PATH.
      {"svn", "C:\\second", "C:\\first\\svn.exe", "C:\\first"},
      {"svn", "C:\\second", "C:\\second\\svn.exe", "C:\\empty\\"},
      {"svn", "C:\\second", "C:\\second\\svn.exe", "."},
      {"svn", "", "\\\\server\\share\\svn.exe", "\\\\server\\share\\"},
      {"C:\\x\\prog", "", "C:\\x\\prog.exe", "C:\\first"},
  };
  for (const TSearch& C : Cases) {
    std::vector<std::u16string> Asked;
    const std::u16string Found =
        FindProgramFile(qp::Utf8ToWide(C.Word), qp::Utf8ToWide(C.ProgramFolder), qp::Utf8ToWide(C.PathList),
                        [&](const std::u16string& Path) {
                          Asked.push_back(Path);
                          return Files.count(Path) > 0;
                        });
    EXPECT_EQ(qp::WideToUtf8(Found), C.Found) << C.Word << " on " << C.PathList << " beside " << C.ProgramFolder;
    // Nothing outside a fully qualified folder is ever looked at.
    for (const std::u16string& Path : Asked)
      EXPECT_TRUE(qp::IsFullyQualifiedFolder(Path)) << qp::WideToUtf8(Path) << " for " << C.PathList;
  }
}

}  // namespace
