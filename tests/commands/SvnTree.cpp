#include "SvnTree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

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
  std::uint32_t Code = 1;
  const bool Started = qp::RunProcess(Line, qp::Utf8ToWide(Folder), {}, Output, Errors, Code);
  EXPECT_TRUE(Started && Code == 0) << Words[0] << " " << (Words.size() > 1 ? Words[1] : "") << ": "
                                    << Errors.View();
  return Started && Code == 0 ? std::string(Output.View()) : std::string();
}

TSvnTree::TSvnTree() {
  std::string Template = (std::filesystem::temp_directory_path() / "qp-commands-XXXXXX").string();
  FRoot = mkdtemp(Template.data()) ? Template : std::string();
  EXPECT_FALSE(FRoot.empty());
  FWorkingCopy = FRoot + "/wc";
  FUrl = "file://" + FRoot + "/repo";
  RunTool({"svnadmin", "create", FRoot + "/repo"}, FRoot);
  RunTool({"svn", "checkout", "-q", FUrl, FWorkingCopy}, FRoot);
}

TSvnTree::~TSvnTree() {
  std::error_code Ignored;
  if (!FRoot.empty()) std::filesystem::remove_all(FRoot, Ignored);
}

void TSvnTree::Write(const std::string& RelativePath, const std::string& Bytes) {
  const std::filesystem::path Path = std::filesystem::u8path(FWorkingCopy + "/" + RelativePath);
  std::filesystem::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Bytes;
}

void TSvnTree::MakeFolder(const std::string& RelativePath) {
  std::filesystem::create_directories(std::filesystem::u8path(FWorkingCopy + "/" + RelativePath));
}

void TSvnTree::Commit() {
  RunTool({"svn", "add", "-q", "--force", "."}, FWorkingCopy);
  RunTool({"svn", "commit", "-q", "-m", "tree"}, FWorkingCopy);
  RunTool({"svn", "update", "-q"}, FWorkingCopy);
}

void TSvnTree::Lock(const std::string& RelativePath) {
  RunTool({"svn", "lock", "-q", RelativePath}, FWorkingCopy);
}

TXmlFigures XmlFigures(const std::string& Folder) {
  const std::string Xml = RunTool({"svn", "ls", "-R", "--xml"}, Folder);
  TXmlFigures F;
  for (std::size_t At = Xml.find("kind=\""); At != std::string::npos; At = Xml.find("kind=\"", At + 1)) {
    if (Xml.compare(At, 11, "kind=\"file\"") == 0) {
      ++F.Files;
      const std::size_t Size = Xml.find("<size>", At);
      if (Size != std::string::npos) F.TotalSize += std::stoll(Xml.substr(Size + 6));
    } else if (Xml.compare(At, 10, "kind=\"dir\"") == 0) {
      ++F.Directories;
    }
  }
  return F;
}

}  // namespace cmdtest
