// A real repository (the shared test helper's) with a working copy of our
// own checked out beside it, kept up to date after each commit; everything is
// removed with the object.
#pragma once

#include <string>
#include <vector>

#include "support/SvnRepo.h"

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

  const std::string& WorkingCopy() const { return FWorkingCopy; }
  const std::string& Url() const { return FRepo.FileUrl(); }  // file:// URL of the repository

  // Changes sent by the next Commit; folders are made as needed.
  void Write(const std::string& RelativePath, const std::string& Bytes) { FRepo.WriteFile(RelativePath, Bytes); }
  void MakeFolder(const std::string& RelativePath) { FRepo.MakeDir(RelativePath); }
  // Commits, then brings our working copy up to date.
  void Commit();
  void Lock(const std::string& RelativePath) { FRepo.Lock(RelativePath); }

 private:
  qptest::TSvnRepo FRepo;
  std::string FWorkingCopy;
};

// What "svn ls -R --xml" says of the tree below Folder.
struct TXmlFigures {
  long long Files = 0, Directories = 0, TotalSize = 0;
};
TXmlFigures XmlFigures(const std::string& Folder);

}  // namespace cmdtest
