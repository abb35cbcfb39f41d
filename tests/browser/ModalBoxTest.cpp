// The module's boxes hold the host: a call that arrives while one is up (the
// box's message loop runs the host's windows) is refused with its defined
// answer and runs no svn; once the box is gone the same calls work.
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestSupport.h"
#include "frame/AnsiString.h"
#include "frame/WideString.h"
#include "support/MessageBoxes.h"
#include "support/SvnDouble.h"

namespace qp {
namespace {

namespace fs = std::filesystem;

TEST(ModalBox, ACallWhileABoxIsUpIsRefused) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when cat\nout data\nwhen\n");
  TRef<IRepository> Repo = test::OpenRepositoryUtf8("svn://server/repo");
  const fs::path Folder = fs::u8path(Svn.PathIn("copies"));
  fs::create_directories(Folder);
  const TFileItem Item = test::ItemNamed(u"a.txt");
  Svn.ClearCalls();
  qptest::ClearBoxes();

  int Calls = 0;
  bool Refused = false;
  qptest::WhileBoxUp() = [&] {
    AnsiRef Content = nullptr;
    Repo->ReadContent(&Item, &Content);
    Refused = Content == nullptr;
    AnsiRelease(Content);
    Repo->CopyFileTo(&Item, WideString(Folder.u16string()).Get());
    Repo->Refresh();
    Calls = int(Svn.Calls().size());
  };
  // A copy into a folder that does not exist: its failure box.
  Repo->CopyFileTo(&Item, WideString(fs::u8path(Svn.PathIn("missing")).u16string()).Get());
  qptest::WhileBoxUp() = nullptr;

  EXPECT_EQ(qptest::RecordedBoxes().size(), 1u);
  EXPECT_TRUE(Refused);
  EXPECT_EQ(Calls, 0);
  EXPECT_TRUE(fs::is_empty(Folder));

  AnsiRef Content = nullptr;
  Repo->ReadContent(&Item, &Content);
  EXPECT_EQ(AnsiView(Content), "data");
  AnsiRelease(Content);
}

}  // namespace
}  // namespace qp
