// The stand-in host's own costs, so that what a test or a person measures
// through it is the module's work and not the host's:
//  * the counting heap (every block remembered) against plain malloc/free;
//  * listing a folder of many files as `ls` prints it, against a bare
//    readdir + stat of the same folder;
//  * the host's own svn run (the first open's checkout): the time from a
//    cancel to the run's return, against the 0.2 s a person may wait.
//
//   host_bench [FILES]
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchFigures.h"
#include "host/core/HostHeap.h"
#include "host/core/HostOs.h"
#include "host/core/Session.h"

namespace {

void Figure(const char* Name, double Value, const char* Unit, const char* Baseline, double BaselineValue) {
  char Text[160];
  std::snprintf(Text, sizeof Text, "%s %.2f %s", Baseline, BaselineValue, Unit);
  qpbench::Figure(Name, Value, Unit, Text, Value / BaselineValue);
}

// The cancel check of the timed run: yes from gCancelAt on.
std::chrono::steady_clock::time_point gCancelAt;
bool CancelDue() { return std::chrono::steady_clock::now() >= gCancelAt; }

// The slowest of a few cancels of a child that would run for a minute:
// seconds from the request to RunChild's return.
double WorstCancelSeconds() {
  std::string Errors =
      (std::filesystem::temp_directory_path() / ("vantel-bench-errors-" + std::to_string(::getpid()))).string();
  double Worst = 0;
  for (int Round = 0; Round < 5; ++Round) {
    gCancelAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(120 + 17 * Round);
    qp::host::os::TChildEnd End = qp::host::os::RunChild({"sleep", "60"}, "", "", Errors, CancelDue);
    double Took = std::chrono::duration<double>(std::chrono::steady_clock::now() - gCancelAt).count();
    if (!End.Cancelled) return -1;
    Worst = std::max(Worst, Took);
  }
  std::filesystem::remove(Errors);
  return Worst;
}

}  // namespace

int main(int argc, char** argv) {
  const long Files = argc > 1 ? std::atol(argv[1]) : 20000;

  // --- heap: many live blocks at once, as a large listing holds them
  constexpr int kBlocks = 100000;
  std::vector<void*> Blocks(kBlocks);
  const qp::TMemoryManager& Heap = qp::host::HostHeap();
  volatile std::uintptr_t Sink = 0;
  const double HostPairs = qpbench::BestSeconds(5, [&] {
    for (int i = 0; i < kBlocks; ++i) Blocks[std::size_t(i)] = Heap.GetMem(32 + i % 64);
    for (int i = 0; i < kBlocks; ++i) Heap.FreeMem(Blocks[std::size_t(i)]);
  });
  const double PlainPairs = qpbench::BestSeconds(5, [&] {
    for (int i = 0; i < kBlocks; ++i) Blocks[std::size_t(i)] = std::malloc(std::size_t(32 + i % 64));
    for (int i = 0; i < kBlocks; ++i) {
      Sink = Sink + reinterpret_cast<std::uintptr_t>(Blocks[std::size_t(i)]);
      std::free(Blocks[std::size_t(i)]);
    }
  });
  Figure("host heap alloc+free", HostPairs * 1e9 / kBlocks, "ns/block", "malloc+free", PlainPairs * 1e9 / kBlocks);

  // --- a big folder through the session's `ls`
  std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("vantel-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  for (long i = 0; i < Files; ++i) std::ofstream(Dir / ("file" + std::to_string(i) + ".txt")) << i;
  const std::string Folder = Dir.string();

  // The bare reading: every name and its stat, nothing kept.
  const double Bare = qpbench::BestSeconds(5, [&] {
    DIR* D = ::opendir(Folder.c_str());
    if (!D) return;
    struct stat St;
    while (dirent* E = ::readdir(D)) {
      std::string Path = Folder + "/" + E->d_name;
      if (::stat(Path.c_str(), &St) == 0) Sink = Sink + std::uintptr_t(St.st_size);
    }
    ::closedir(D);
  });

  std::ostringstream Out, Err;
  qp::host::TSession Session(Out, Err);
  qp::host::TSessionOptions Options;
  Options.PluginFile = QP_BENCH_PLUGIN;
  Options.StartFolder = Folder;
  if (!Session.Start(Options)) {
    std::fprintf(stderr, "%s", Err.str().c_str());
    std::filesystem::remove_all(Dir);
    return 1;
  }
  // `open` lists the folder afresh; `ls` formats every entry.
  const double Listing = qpbench::BestSeconds(5, [&] {
    Out.str("");
    Session.RunScript("open '" + Folder + "'; ls");
  });
  const std::string Printed = Out.str();
  const bool Complete = std::count(Printed.begin(), Printed.end(), '\n') == Files;
  Session.Shutdown();
  std::filesystem::remove_all(Dir);
  if (!Complete) {
    std::fprintf(stderr, "the listing is incomplete\n");
    return 1;
  }
  std::printf("# %ld files\n", Files);
  Figure("host folder listing", Listing * 1e3, "ms", "bare readdir+stat", Bare * 1e3);

  const double Cancel = WorstCancelSeconds();
  if (Cancel < 0) {
    std::fprintf(stderr, "the child run was not cancelled\n");
    return 1;
  }
  Figure("host's own svn run: cancel to return (worst of 5)", Cancel * 1e3, "ms", "target", 200);
  return 0;
}
