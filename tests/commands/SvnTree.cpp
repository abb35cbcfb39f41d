/*
 * Builds the real svn fixture and an independent count of its contents. The repository helper
 * makes the commits, and an update then brings them into the separate checkout, so tests see
 * changes there only after Commit. XmlFigures runs svn through RunTool and scans the XML as plain
 * text.
 */
#include "SvnTree.h"

#include <gtest/gtest.h>

#include "frame/CodePage.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"

namespace cmdtest {

std::string RunTool(const std::vector<std::string>& Words, const std::string& Folder) {
  std::u16string Line;
  for (const auto& W : Words) {
    if (!Line.empty()) Line += u' ';
    Line += qp::QuoteArgument(qp::Utf8ToWide(W));
  }
  qp::AnsiString Output, Errors;
  // Starts as a failure, so a program that never ran cannot pass for exit code 0.
  std::uint32_t Code = 1;
  const bool Started = qp::RunProcess(Line, qp::Utf8ToWide(Folder), {}, Output, Errors, Code);
  EXPECT_TRUE(Started && Code == 0) << Words[0] << " " << (Words.size() > 1 ? Words[1] : "") << ": "
                                    << Errors.View();
  return Started && Code == 0 ? std::string(Output.View()) : std::string();
}

// FRepo is declared before FWorkingCopy, so its folder exists when this path is built.
TSvnTree::TSvnTree() : FWorkingCopy(FRepo.Folder() + "/commands-wc") {
  EXPECT_EQ(qptest::TSvnRepo::Run({"svn", "checkout", "-q", FRepo.FileUrl(), FWorkingCopy}), 0);
}

TSvnTree::~TSvnTree() = default;

void TSvnTree::Commit() {
  FRepo.Commit();
  EXPECT_EQ(qptest::TSvnRepo::Run({"svn", "update", "-q", FWorkingCopy}), 0);
}

TXmlFigures XmlFigures(const std::string& Folder) {
  const std::string Xml = RunTool({"svn", "ls", "-R", "--xml"}, Folder);
  TXmlFigures F;
  for (std::size_t At = Xml.find("kind=\""); At != std::string::npos; At = Xml.find("kind=\"", At + 1)) {
    if (Xml.compare(At, 11, "kind=\"file\"") == 0) {
      ++F.Files;
      const std::size_t Size = Xml.find("<size>", At);
      // Skips the six characters of the tag; stoll stops at the next one, so "<size>7</size>" adds
      // 7.
      if (Size != std::string::npos) F.TotalSize += std::stoll(Xml.substr(Size + 6));
    } else if (Xml.compare(At, 10, "kind=\"dir\"") == 0) {
      ++F.Directories;
    }
  }
  return F;
}

}  // namespace cmdtest
