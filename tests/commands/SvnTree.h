// A repository made with svnadmin in a temporary folder, with a working copy
// of it checked out beside it; everything is removed with the object.
#pragma once

#include <string>
#include <vector>

namespace cmdtest {

// Runs a program found on PATH with these arguments in Folder; the standard
// output when it exits with 0, else the test fails and the answer is empty.
std::string RunTool(const std::vector<std::string>& Words, const std::string& Folder);

class TSvnTree {
 public:
  TSvnTree();
  ~TSvnTree();
  TSvnTree(const TSvnTree&) = delete;
  TSvnTree& operator=(const TSvnTree&) = delete;

  const std::string& Root() const { return FRoot; }             // the temporary folder
  const std::string& WorkingCopy() const { return FWorkingCopy; }
  const std::string& Url() const { return FUrl; }                // file:// URL of the repository

  // Writes a file (folders made as needed) inside the working copy.
  void Write(const std::string& RelativePath, const std::string& Bytes);
  void MakeFolder(const std::string& RelativePath);
  // svn add of everything new, then a commit.
  void Commit();
  void Lock(const std::string& RelativePath);

 private:
  std::string FRoot, FWorkingCopy, FUrl;
};

// What "svn ls -R --xml" says of the tree below Folder.
struct TXmlFigures {
  long long Files = 0, Directories = 0, TotalSize = 0;
};
TXmlFigures XmlFigures(const std::string& Folder);

}  // namespace cmdtest
