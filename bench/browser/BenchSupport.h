// BenchSupport.h - the repository the browser benchmarks read, and timing
// and process helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "frame/Paths.h"

namespace qpbench {

// The entries of the benchmark repository.
constexpr int kWideEntries = 20000;      // wide/: one directory of 20 000 files
constexpr int kTreeDirectories = 100;    // tree/d000..d099
constexpr int kTreeFilesPerDirectory = 1000;  // so "svn ls -R tree" lists 100 100 entries
constexpr std::uint64_t kBigFileBytes = 1ULL << 30;  // big.bin: 1 GiB

// The repository's folder under the build tree, made by svnadmin load from a
// dump we write on the first run (about half a minute) and kept for later runs.
std::string EnsureRepository();
std::string FileUrl(const std::string& Repository, const std::string& Path);

// Seconds of one call.
double Seconds(const std::function<void()>& Body);
// The median of Runs timings.
double Median(int Runs, const std::function<void()>& Body);

// Runs a program from PATH with empty input, reading its standard output and
// error to their ends; answers the bytes of standard output.
std::uint64_t RunBare(const std::vector<std::string>& Args);

// A path of the module's provider for Url, and the entry count of the
// repository that the module's factory makes for it (its construction: probe
// and listing).
qp::TOwnedPath PathOf(const std::string& Url);
int OpenCount(const qp::TOwnedPath& Path);

// svnserve on 127.0.0.1 at a free port, serving the repository folder
// Repository to anyone, read-only, until this goes.
class TServedRepository {
 public:
  explicit TServedRepository(const std::string& Repository);
  ~TServedRepository();
  TServedRepository(const TServedRepository&) = delete;
  TServedRepository& operator=(const TServedRepository&) = delete;
  int Port() const { return FPort; }

 private:
  int FPid = -1;
  int FPort = 0;
};

// The process's peak resident set so far, in KiB.
long PeakResidentKiB();


}  // namespace qpbench
