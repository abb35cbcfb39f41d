// Runner benchmarks, each printed beside its bare system counterpart:
//  - capture throughput of a child that writes 256 MB, against reading the
//    same child's output from a bare pipe;
//  - the time of a run of a child that exits at once, against a bare
//    posix_spawn and waitpid.
// Usage: runner_bench [megabytes] [spawn-runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "DoubleScenario.h"
#include "frame/AnsiString.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"

// Times the same child twice over, once through plain system calls and once through RunProcess,
// and reports the two as a ratio. The main function first installs a scenario in the environment,
// which children receive through environ, and then alternates the bare and runner variants.
// Throughput keeps the fastest of three rounds, while spawn cost takes the median of many short
// runs. The byte counts handed back through Got are printed beside the times, so a short read
// shows up.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

// Keeps only a byte count, so a run into it pairs with the bare read that discards its data.
class TDiscard final : public qp::TOutputSink {
 public:
  void Write(const char*, std::size_t Length) override { Bytes += Length; }
  std::size_t Bytes = 0;
};

// The double writing Bytes to standard output: the bare reader and the runner
// read the very same child.
std::vector<std::string> WriterArgv(const std::string& Program) { return {Program, "cat", "big"}; }

// Reads the child's output from a bare pipe, discarding it, or keeping it in
// a growing string (the same memory traffic as a capture into an AnsiString).
double BarePipeSeconds(const std::string& Program, std::size_t& Got, bool Keep = false) {
  int Ends[2];
  if (pipe2(Ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // The copy on descriptor 1 loses close-on-exec, while both original ends keep it, so the child
  // holds the write end only as its standard output.
  posix_spawn_file_actions_adddup2(&Actions, Ends[1], 1);
  std::vector<std::string> Words = WriterArgv(Program);
  std::vector<char*> Argv;
  // The pointers lead into the strings of Words, which must stay alive and unchanged until the
  // spawn.
  for (auto& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  auto Begin = Clock::now();
  pid_t Child;
  int Failed = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  // The parent's write end has to go before the read loop: while it is open, read would block
  // after the child's exit instead of returning 0.
  close(Ends[1]);
  if (Failed) {
    close(Ends[0]);
    return -1;
  }
  std::vector<char> Buffer(64 * 1024);
  std::string Kept;
  Got = 0;
  for (ssize_t n; (n = read(Ends[0], Buffer.data(), Buffer.size())) > 0;) {
    Got += std::size_t(n);
    if (Keep) Kept.append(Buffer.data(), std::size_t(n));
  }
  close(Ends[0]);
  int Status;
  // Reaping after end of file puts the child's exit into the measured time and leaves no zombie.
  waitpid(Child, &Status, 0);
  return Seconds(Clock::now() - Begin);
}

double RunnerSinkSeconds(std::size_t& Got) {
  TDiscard Out, Err;
  std::uint32_t Code = 0;
  auto Begin = Clock::now();
  qp::RunProcess(qpbench::DoubleCommand(u"cat big"), u"/", "", Out, Err, Code);
  Got = Out.Bytes;
  return Seconds(Clock::now() - Begin);
}

double RunnerAnsiSeconds(std::size_t& Got) {
  qp::AnsiString Out, Err;
  std::uint32_t Code = 0;
  auto Begin = Clock::now();
  qp::RunProcess(qpbench::DoubleCommand(u"cat big"), u"/", "", Out, Err, Code);
  // The clock stops before the captured strings are freed.
  double S = Seconds(Clock::now() - Begin);
  Got = Out.Length();
  return S;
}

double BareSpawnSeconds(const char* Program) {
  char* Argv[] = {const_cast<char*>(Program), nullptr};
  auto Begin = Clock::now();
  pid_t Child;
  if (posix_spawn(&Child, Program, nullptr, nullptr, Argv, environ) != 0) return -1;
  int Status;
  waitpid(Child, &Status, 0);
  return Seconds(Clock::now() - Begin);
}

double RunnerSpawnSeconds(const char* Program) {
  qp::AnsiString Out, Err;
  std::uint32_t Code = 0;
  std::string P(Program);
  auto Begin = Clock::now();
  // Widening char by char suits an ASCII path such as /bin/true; this conversion is timed too.
  qp::RunProcess(std::u16string(P.begin(), P.end()), u"/", "", Out, Err, Code);
  return Seconds(Clock::now() - Begin);
}

// Takes a copy, so the caller's order survives the sort. An even count gives the upper middle:
// 2000 runs pick index 1000.
double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t Megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const int SpawnRuns = argc > 2 ? std::atoi(argv[2]) : 2000;
  const std::string Program = QP_SVN_DOUBLE_PROGRAM;

  // Must outlive every run of the double, since its destructor unsets the variable and deletes the
  // file. The default 256 becomes 268435456 bytes.
  qpbench::TDoubleScenario Scenario("when cat big\nout-repeat " + std::to_string(Megabytes * 1024 * 1024) + " x\n");

  std::printf("capture of %zu MB written by a child (best of 3)\n", Megabytes);
  double Bare = 1e9, BareKept = 1e9, Sink = 1e9, Ansi = 1e9;
  std::size_t GotBare = 0, GotKept = 0, GotSink = 0, GotAnsi = 0;
  // Interleaving the four variants spreads a drift in machine load over all of them.
  for (int i = 0; i < 3; ++i) {
    Bare = std::min(Bare, BarePipeSeconds(Program, GotBare));
    BareKept = std::min(BareKept, BarePipeSeconds(Program, GotKept, true));
    Sink = std::min(Sink, RunnerSinkSeconds(GotSink));
    Ansi = std::min(Ansi, RunnerAnsiSeconds(GotAnsi));
  }
  const double Mb = double(Megabytes);
  std::printf("  %-34s %8.3f s %9.1f MB/s  (%zu bytes)\n", "bare pipe read", Bare, Mb / Bare, GotBare);
  // Both sides move the same amount, so bare time over runner time is the throughput ratio: 0.10 s
  // against 0.125 s gives 0.80.
  std::printf("  %-34s %8.3f s %9.1f MB/s  (%zu bytes)  %.2f of bare\n", "RunProcess, streaming sink", Sink,
              Mb / Sink, GotSink, Bare / Sink);
  std::printf("  %-34s %8.3f s %9.1f MB/s  (%zu bytes)\n", "bare pipe read, kept in a string", BareKept,
              Mb / BareKept, GotKept);
  std::printf("  %-34s %8.3f s %9.1f MB/s  (%zu bytes)  %.2f of bare, %.2f of bare kept\n",
              "RunProcess, into AnsiString", Ansi, Mb / Ansi, GotAnsi, Bare / Ansi, BareKept / Ansi);
  char BareText[64], KeptText[64];
  std::snprintf(BareText, sizeof BareText, "bare pipe %.1f MB/s", Mb / Bare);
  std::snprintf(KeptText, sizeof KeptText, "bare pipe kept in a string %.1f MB/s", Mb / BareKept);
  qpbench::Figure("runner throughput (sink)", Mb / Sink, "MB/s", BareText, Bare / Sink);
  // Compared with the kept read, because this capture also pays for growing a buffer.
  qpbench::Figure("runner throughput (AnsiString)", Mb / Ansi, "MB/s", KeptText, BareKept / Ansi);

  std::printf("child that exits at once (/bin/true), median of %d runs each\n", SpawnRuns);
  std::vector<double> BareRuns, RunnerRuns;
  for (int i = 0; i < SpawnRuns; ++i) {
    BareRuns.push_back(BareSpawnSeconds("/bin/true"));
    RunnerRuns.push_back(RunnerSpawnSeconds("/bin/true"));
  }
  const double B = Median(BareRuns), R = Median(RunnerRuns);
  std::printf("  %-34s %8.1f us\n", "bare posix_spawn + waitpid", B * 1e6);
  std::printf("  %-34s %8.1f us  %.2f times bare\n", "RunProcess", R * 1e6, R / B);
  char SpawnText[64];
  std::snprintf(SpawnText, sizeof SpawnText, "bare posix_spawn+waitpid %.1f us", B * 1e6);
  // Here the ratio is runner over bare, so above 1 means slower, the reverse of the throughput
  // figures.
  qpbench::Figure("spawn overhead", R * 1e6, "us/run", SpawnText, R / B);

  return 0;
}
