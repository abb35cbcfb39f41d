// SvnRepo.h - a real repository for tests: made with svnadmin in a fresh
// temporary folder, filled through a scratch working copy with the real svn
// client, and served by svnserve on 127.0.0.1 when a test asks for it.
//
// POSIX only. Every client run of this helper uses LC_ALL=C.UTF-8 and a
// configuration folder of its own; names and contents are UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qptest {

class TSvnRepo {
 public:
  // Creates the repository and checks out the scratch working copy. Raises
  // std::runtime_error when a tool fails.
  TSvnRepo();
  // Stops the server if one runs and removes the folder.
  ~TSvnRepo();
  TSvnRepo(const TSvnRepo&) = delete;
  TSvnRepo& operator=(const TSvnRepo&) = delete;

  // file:// URL of the repository root (no final slash).
  const std::string& FileUrl() const { return FFileUrl; }
  // The folder that holds the repository, the working copy and anything else.
  const std::string& Folder() const { return FFolder; }

  // Changes in the working copy, sent by the next Commit. Paths are relative
  // to the root, "/"-separated; parent directories are made as needed.
  void WriteFile(std::string_view Path, std::string_view Bytes);
  void MakeDir(std::string_view Path);
  void Remove(std::string_view Path);
  // Adds what is new and commits everything; answers the new revision.
  long Commit(std::string_view Message = "change");
  // Locks a committed file (the lock column shows "O").
  void Lock(std::string_view Path);
  // Commit under another author name (UTF-8); answers the new revision.
  long CommitAs(std::string_view Author, std::string_view Message = "change");
  // Sets a revision property directly in the repository (no hook runs), e.g.
  // svn:date to "9999-12-31T23:59:59.000000Z".
  void SetRevisionProperty(long Revision, std::string_view Name, std::string_view Value);
  // The scratch working copy that Commit sends from.
  const std::string& WorkingCopy() const { return FWorkingCopy; }

  // From now on svnserve serves only User with Password (a password
  // database, anonymous access off), with the path rules of Authz when given
  // (the text of an authz file). Call before ServeUrl.
  void RequireLogin(std::string_view User, std::string_view Password, std::string_view Authz = {});
  // Checks out Url into Folder with the helper's own configuration folder,
  // logging in as User (the password goes on svn's standard input).
  void CheckOut(const std::string& Url, const std::string& Folder, std::string_view User, std::string_view Password);

  // Starts svnserve on 127.0.0.1 at a free port (once) and answers the
  // svn:// URL of the root; waits until it accepts connections. After
  // StopServing it starts again on the same port: the same URL.
  std::string ServeUrl();
  void StopServing();

  // Runs a program (found on PATH) with the helper's environment, with the
  // variables of ExtraEnv ("NAME=value") set over it; its exit code. Standard output goes to Output when given, else is dropped; standard
  // error is kept for the error text of Check.
  static int Run(const std::vector<std::string>& Args, std::string* Output = nullptr,
                 const std::vector<std::string>& ExtraEnv = {});

 private:
  void Check(const std::vector<std::string>& Args, std::string_view Input = {});
  std::string Svn(std::string_view Sub) const;

  std::string FFolder, FRepoPath, FWorkingCopy, FConfig, FFileUrl;
  int FServerPid = -1;
  int FPort = 0;  // the port served on, kept when the server stops
  std::string FServeUrl;
};

}  // namespace qptest
