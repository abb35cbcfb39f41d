// The commands end to end: the stand-in host `vantel` loads the module and
// runs batch commands in a real working copy with the real svn client.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "SvnTree.h"
#include "frame/CodePage.h"
#include "frame/FailureTexts.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"

namespace cmdtest {
namespace {

// Runs `vantel` as a separate process on a real checkout and compares the text it prints, line by
// line, with what the test tree and svn itself say. RunVantel sets the locale, runs the batch and
// copies exit code and output into a TBatch; Lines then splits the output for the tests. The
// fixture builds one checkout for the whole suite, so the tests must leave it as they found it.
// Changing its content also changes the expected names, counts and sizes further down.
struct TBatch {
  bool Started = false;
  std::uint32_t ExitCode = 0;
  std::string Output, Errors;
};

// Runs `vantel -c Commands Folder` with LC_ALL=Locale for it and its svn runs.
TBatch RunVantel(const std::string& Commands, const std::string& Folder, const char* Locale = "C.UTF-8") {
  const char* Saved = getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer getenv returned. An unset LC_ALL comes
  // back as an empty one, which counts as unset when a locale is chosen.
  const std::string SavedLocale = Saved ? Saved : "";
  setenv("LC_ALL", Locale, 1);
  // Commands holds blanks and semicolons and has to arrive as the one argument after -c, so each
  // part is quoted on its own.
  std::u16string Line = qp::QuoteArgument(qp::Utf8ToWide(QP_VANTEL)) + u" -c " +
                        qp::QuoteArgument(qp::Utf8ToWide(Commands)) + u" " + qp::QuoteArgument(qp::Utf8ToWide(Folder));
  qp::AnsiString Output, Errors;
  TBatch B;
  B.Started = qp::RunProcess(Line, qp::Utf8ToWide(Folder), {}, Output, Errors, B.ExitCode);
  B.Output = std::string(Output.View());
  B.Errors = std::string(Errors.View());
  setenv("LC_ALL", SavedLocale.c_str(), 1);
  return B;
}

// Splits at "\n" alone: a "\r" would stay in its line and fail a comparison. Empty lines in
// between are kept, which the warning box's blank line needs, while a final "\n" adds no extra
// element.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> L;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) L.push_back(Line);
  return L;
}

class VantelEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Tree = new TSvnTree();
    Tree->Write("a.c", "int a;\n");
    Tree->Write("b.h", "extern int a;\n");
    Tree->Write("old.txt", std::string(2000, 'o'));
    Tree->Write("locked.bin", std::string(10240, 'l'));
    Tree->Write("src/lib/deep.c", std::string(70000, 'd'));
    Tree->Write("資料/メモ.txt", "メモ");
    Tree->MakeFolder("empty");
    Tree->Commit();
    // Only after the commit, since svn locks files that the repository already has.
    Tree->Lock("locked.bin");
  }
  static void TearDownTestSuite() {
    delete Tree;
    Tree = nullptr;
  }
  static TSvnTree* Tree;
};

TSvnTree* VantelEndToEndTest::Tree = nullptr;

// One line per command in the order `actions` prints them, with tabs between the fields. The whole
// list is compared, so order counts as much as wording.
const char* const kActionLines[] = {
    "SVNToRepository\t%s\tリポジトリへ移動\tSubversionリポジトリへ移動します",
    "SVNRepositoryInfo\t%s\t情報...\tリポジトリの情報を表示します",
    "SVNCommit\t%s\tコミット...\t作業をコミットします",
    "SVNDiff\t%s\t差分...\t作業の差分を表示します",
    "SVNAdd\t%s\t追加...\tファイルの追加を予約します",
    "SVNMove\t%s\t移動...\t移動やリネームを行います",
    "SVNDelete\t%s\t削除...\t作業ファイルの削除とリポジトリからの削除予約を行います",
    "SVNUpdate\t%s\t更新...\t作業コピーをリポジトリの最新の状態に更新します",
    "SVNRevert\t%s\t元に戻す...\t作業ファイルの変更を取り消して元に戻します",
    "SVNLog\t%s\tログ...\t変更の履歴 (ログ) を表示します",
    "SVNStatus\t%s\t状態...\t作業ファイルの状態を表示します",
};

std::vector<std::string> ActionLines(const char* Enabled) {
  std::vector<std::string> L;
  for (const char* Format : kActionLines) {
    std::string Line = Format;
    // Plain replacement, not printf. A format without "%s" would make find return npos and replace
    // throw.
    Line.replace(Line.find("%s"), 2, Enabled);
    L.push_back(Line);
  }
  return L;
}

TEST_F(VantelEndToEndTest, CommandsAreEnabledExactlyInAWorkingCopy) {
  const TBatch Inside = RunVantel("actions", Tree->WorkingCopy());
  ASSERT_TRUE(Inside.Started);
  EXPECT_EQ(Inside.ExitCode, 0u) << Inside.Errors;
  EXPECT_EQ(Lines(Inside.Output), ActionLines("true"));

  // A subfolder of the working copy lists no ".svn" of its own, and is in
  // the working copy all the same: its ".svn" stands above it.
  const TBatch Below = RunVantel("actions", Tree->WorkingCopy() + "/src");
  EXPECT_EQ(Lines(Below.Output), ActionLines("true"));

  // Leaving the working copy in the same session disables them.
  const TBatch Moved = RunVantel("actions; cd src; up; up; actions", Tree->WorkingCopy());
  std::vector<std::string> Expected = ActionLines("true");
  for (const auto& L : ActionLines("false")) Expected.push_back(L);
  EXPECT_EQ(Lines(Moved.Output), Expected);
}

// The two numbers ending a prompt line are the start and length of the marked text. In the commit
// line MSG starts at 15, after `svn commit -m "`, and is 3 long; in the move line the second
// old.txt starts at 17 and is 7 long. The others have length 0 at the line's end: `svn diff a.c `
// has 13 characters. A bare `select` clears the selection, so the diff takes the focused a.c and
// not old.txt.
TEST_F(VantelEndToEndTest, PromptedLinesFollowSelectionAndFocus) {
  const TBatch B = RunVantel(
      "select a.c b.h; run SVNCommit; select old.txt; run SVNMove; select; focus a.c; run SVNDiff; "
      "select b.h; run SVNAdd; select old.txt; run SVNDelete",
      Tree->WorkingCopy());
  ASSERT_TRUE(B.Started);
  EXPECT_EQ(B.ExitCode, 0u) << B.Errors;
  const std::string Wc = Tree->WorkingCopy();
  EXPECT_EQ(Lines(B.Output), (std::vector<std::string>{
                                 "prompt\tコミット...\t" + Wc + "\tsvn commit -m \"MSG\" a.c b.h\t15\t3",
                                 "result\ttrue",
                                 "prompt\t移動...\t" + Wc + "\tsvn move old.txt old.txt\t17\t7",
                                 "result\ttrue",
                                 "prompt\t差分...\t" + Wc + "\tsvn diff a.c \t13\t0",
                                 "result\ttrue",
                                 "prompt\t追加...\t" + Wc + "\tsvn add b.h \t12\t0",
                                 "result\ttrue",
                                 "prompt\t削除...\t" + Wc + "\tsvn delete old.txt \t19\t0",
                                 "result\ttrue",
                             }));
}

TEST_F(VantelEndToEndTest, GoToRepositoryBrowsesTheWorkingCopysUrl) {
  for (const char* Locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(Locale);
    const TBatch B = RunVantel("run SVNToRepository; pwd; ls", Tree->WorkingCopy(), Locale);
    ASSERT_TRUE(B.Started);
    EXPECT_EQ(B.ExitCode, 0u) << B.Errors;
    const std::vector<std::string> L = Lines(B.Output);
    ASSERT_GE(L.size(), 2u);
    EXPECT_EQ(L[0], "result\ttrue");
    EXPECT_EQ(L[1], Tree->Url());
    std::vector<std::string> Names;
    // The name follows the last tab. Without a tab, rfind gives npos and adding 1 wraps to 0,
    // which keeps the whole line.
    for (std::size_t I = 2; I < L.size(); ++I) Names.push_back(L[I].substr(L[I].rfind('\t') + 1));
    // Sorted so that the listing's own order does not matter. Bytes compare as unsigned, so 資料
    // comes after the ASCII names.
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"a.c", "b.h", "empty", "locked.bin", "old.txt", "src", "資料"}));
  }
}

TEST_F(VantelEndToEndTest, StatisticsOfTheTreeMatchTheXmlListing) {
  for (const char* Locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(Locale);
    setenv("LC_ALL", Locale, 1);
    const TXmlFigures Xml = XmlFigures(Tree->WorkingCopy());
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(Xml.Files, 6);
    EXPECT_EQ(Xml.Directories, 4);

    const TBatch B = RunVantel("run SVNRepositoryInfo", Tree->WorkingCopy(), Locale);
    ASSERT_TRUE(B.Started);
    EXPECT_EQ(B.ExitCode, 0u) << B.Errors;
    const std::vector<std::string> L = Lines(B.Output);
    // The figures are indexed from the end because svn's info lines above them vary in number.
    // With fewer lines the unsigned subtraction could wrap.
    ASSERT_GE(L.size(), 6u);
    EXPECT_EQ(L.front(), "message\tリポジトリの情報\t64");
    EXPECT_EQ(L[L.size() - 5], "Files: " + std::to_string(Xml.Files));
    EXPECT_EQ(L[L.size() - 4], "Directories: " + std::to_string(Xml.Directories));
    // 82,xxx bytes in all: grouped by a comma in both locales.
    std::string Total = std::to_string(Xml.TotalSize);
    // 7 + 14 + 2000 + 10240 + 70000 + 6 bytes make 82267, and the comma goes in at index 2:
    // "82,267". One comma is enough only from 1,000 to 999,999.
    Total.insert(Total.size() - 3, ",");
    EXPECT_EQ(L[L.size() - 3], "Total Size: " + Total);
    EXPECT_EQ(L[L.size() - 2], "end");
    EXPECT_EQ(L.back(), "result\ttrue");
  }
}

TEST_F(VantelEndToEndTest, OutsideAWorkingCopyTheSvnCommandsSayWhyAndDoNothing) {
  // The temporary folder must not lie inside a working copy, or both commands would succeed.
  const std::string Plain = std::filesystem::temp_directory_path().string();
  const TBatch B = RunVantel("run SVNRepositoryInfo; run SVNToRepository; pwd", Plain);
  ASSERT_TRUE(B.Started);
  // Each command shows one warning box: the sentence, then svn's own line.
  const std::vector<std::string> Box = {"message\tQuillpost\t48",
                                        qp::WideToUtf8(qp::FailureSentence(qp::TFailureCause::Unknown)), "",
                                        "svn: E155007: '" + Plain + "' is not a working copy", "end"};
  std::vector<std::string> Expected = Box;
  Expected.push_back("result\tfalse");
  Expected.insert(Expected.end(), Box.begin(), Box.end());
  Expected.push_back("result\tfalse");
  // The `pwd` after the failed go-to command still prints the starting folder: the pane has not
  // moved.
  Expected.push_back(Plain);
  EXPECT_EQ(Lines(B.Output), Expected);
}

}  // namespace
}  // namespace cmdtest
