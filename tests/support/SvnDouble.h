// SvnDouble.h - drives the `svn` test double from a test: writes its
// scenario, puts it first on the search path of the current process, and
// reads back how it was called. See tests/svn-double/README.md for the
// scenario language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qptest {

// Sets an environment variable of the test process while it lives (Value
// null: unsets it), then gives back what was there.
class TScopedVariable {
 public:
  TScopedVariable(const char* Name, const char* Value);
  ~TScopedVariable();
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  const char* FName;
  std::string FOld;
  bool FHad;
};

// One call of the double, as it recorded it.
struct TSvnCall {
  unsigned long Pid = 0;          // its process id
  std::string Folder;             // its current folder
  std::vector<std::string> Args;  // its arguments after the program word, exact bytes (UTF-8 on Windows)
  std::string CommandLine;        // Windows: the command line as it arrived; empty on POSIX
  bool ReadInput = false;         // a read-stdin or read-line step ran
  std::string Input;              // what it read from standard input
};

// While one exists: PATH starts with the double's folder, and the double
// reads its scenario from, and logs to, files in a fresh folder of its own.
// The destructor restores PATH and the two variables and removes the folder.
class TSvnDouble {
 public:
  TSvnDouble();
  ~TSvnDouble();
  TSvnDouble(const TSvnDouble&) = delete;
  TSvnDouble& operator=(const TSvnDouble&) = delete;

  // Replaces the scenario (the text of a scenario file).
  void Scenario(std::string_view Text);
  // Every call since construction or the last ClearCalls, oldest first.
  std::vector<TSvnCall> Calls() const;
  // The same calls, each as its arguments joined by blanks ("ls --xml URL").
  std::vector<std::string> CallLines() const;
  void ClearCalls();

  // Leaves no svn on the search path (PATH names an empty folder) until the
  // double's own PATH is back (WithSvn) or the double goes.
  void WithoutSvn();
  void WithSvn();
  // Leaves on the search path only an svn that the system cannot start (a
  // text file, executable on POSIX), until WithSvn or the double goes.
  void WithBrokenSvn();

  // The fresh folder (tests may put their own files there) and a path in it.
  const std::string& Folder() const { return FFolder; }
  std::string PathIn(std::string_view Name) const;

  // The folder that holds the double's program.
  static std::string ProgramFolder() { return QP_SVN_DOUBLE_DIR; }
  // Bytes [Offset, Offset + Length) of what out-pattern/err-pattern write.
  static std::string Pattern(std::uint64_t Offset, std::size_t Length);

 private:
  std::string FFolder, FScenario, FLog;
  std::string FOldPath, FOldScenario, FOldLog;
  bool FHadPath = false, FHadScenario = false, FHadLog = false;
};

// One entry of a listing in the form "svn ls --xml" writes (svn 1.14).
struct TXmlEntry {
  TXmlEntry(std::string EntryName, bool IsDirectory = false, long long EntrySize = 0, long EntryRevision = 7)
      : Name(std::move(EntryName)), Directory(IsDirectory), Size(EntrySize), Revision(EntryRevision) {}
  std::string Name;  // UTF-8; a directory's without a slash
  bool Directory = false;
  long long Size = 0;  // written for files only
  long Revision = 7;
  std::string Author = "alice";                       // empty: no <author>
  std::string Date = "2024-01-02T03:04:05.123456Z";   // empty: no <date>
  std::string LockOwner;                              // empty: no <lock>
};

// The XML document of one run for one or several listed URLs, each with its
// entries, byte for byte as svn 1.14 writes it (names and authors escaped).
struct TXmlList {
  std::string Path;
  std::vector<TXmlEntry> Entries;
};
std::string XmlListing(const std::vector<TXmlList>& Lists);
inline std::string XmlListing(const std::string& Path, const std::vector<TXmlEntry>& Entries) {
  return XmlListing({TXmlList{Path, Entries}});
}
// "svn info --xml" of one target: its kind and URL.
std::string XmlInfo(const std::string& Kind, const std::string& Url);

// Bytes in the form a scenario's step texts take (out TEXT): "\n" for a line
// feed, "\xHH" for what is no printable ASCII, and so on.
std::string ScenarioText(std::string_view Bytes);
// The step that writes Bytes: "out <ScenarioText(Bytes)>" and its line feed.
inline std::string OutStep(std::string_view Bytes) { return "out " + ScenarioText(Bytes) + "\n"; }

}  // namespace qptest
