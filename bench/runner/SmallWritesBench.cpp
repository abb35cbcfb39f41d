// A child that writes its output in many small pieces, as svn writes a
// listing (one write per line): what reading it costs the reader and the
// writer through RunProcess, against the same child read from a bare pipe
// (a blocking read per piece) and writing into a file (no reader at all).
// Beside it, a fast writer of small pieces, which the batching must not slow.
// Usage: runner_small_writes_bench [lines] [rounds]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "DoubleScenario.h"
#include "runner/Process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// What one run cost: wall time, the reader's CPU time, the reads that
// brought bytes (each a wake-up of the reader, or a turn of its loop) and the
// writer's system time.
struct TCost {
  double Wall = 0, ReaderCpu = 0, WriterSystem = 0;
  long Reads = 0;
};

// Reads that brought bytes in the run being measured.
long gReads = 0;

class TCountingSink final : public qp::TOutputSink {
 public:
  void Write(const char*, std::size_t) override { ++gReads; }
};

double Seconds(const timeval& T) { return double(T.tv_sec) + double(T.tv_usec) * 1e-6; }

template <class F>
TCost Measure(F&& Run) {
  rusage SelfBefore, ChildBefore, SelfAfter, ChildAfter;
  getrusage(RUSAGE_SELF, &SelfBefore);
  getrusage(RUSAGE_CHILDREN, &ChildBefore);
  gReads = 0;
  const auto Begin = Clock::now();
  Run();
  TCost Cost;
  Cost.Wall = std::chrono::duration<double>(Clock::now() - Begin).count();
  getrusage(RUSAGE_SELF, &SelfAfter);
  getrusage(RUSAGE_CHILDREN, &ChildAfter);
  Cost.ReaderCpu = Seconds(SelfAfter.ru_utime) + Seconds(SelfAfter.ru_stime) - Seconds(SelfBefore.ru_utime) -
                   Seconds(SelfBefore.ru_stime);
  Cost.Reads = gReads;
  Cost.WriterSystem = Seconds(ChildAfter.ru_stime) - Seconds(ChildBefore.ru_stime);
  return Cost;
}

// Starts the double on "ls -v" with its standard output on Fd and waits for it;
// Read, when given, takes the other end of a pipe meanwhile.
void RunBare(int Fd, int ReadEnd) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Fd, 1);
  std::string Program = QP_SVN_DOUBLE_PROGRAM, Ls = "ls", V = "-v";
  char* Argv[] = {Program.data(), Ls.data(), V.data(), nullptr};
  pid_t Child;
  const int Failed = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv, environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Failed) return;
  if (ReadEnd >= 0) {
    close(Fd);
    std::vector<char> Buffer(64 * 1024);
    while (read(ReadEnd, Buffer.data(), Buffer.size()) > 0) ++gReads;
  }
  int Status;
  waitpid(Child, &Status, 0);
}

void BarePipe() {
  int Ends[2];
  if (pipe2(Ends, O_CLOEXEC) != 0) return;
  RunBare(Ends[1], Ends[0]);  // closes the write end once the child holds it
  close(Ends[0]);
}

void IntoFile() {
  char Path[] = "/tmp/qp-small-writes-XXXXXX";
  const int Fd = mkostemp(Path, O_CLOEXEC);  // closed below, after the child
  if (Fd < 0) return;
  unlink(Path);
  RunBare(Fd, -1);
  close(Fd);
}

void ThroughRunner() {
  TCountingSink Out, Err;
  std::uint32_t Code = 0;
  qp::RunProcess(qpbench::DoubleCommand(u"ls -v"), u"/", "", Out, Err, Code);
}

// The round with the least wall time stands for the method.
template <class F>
TCost Best(int Rounds, F&& Run) {
  TCost Best;
  Best.Wall = 1e300;
  for (int R = 0; R < Rounds; ++R) {
    const TCost Cost = Measure(Run);
    if (Cost.Wall < Best.Wall) Best = Cost;
  }
  return Best;
}

void Print(const char* Name, const TCost& C) {
  std::printf("  %-26s wall %7.1f ms  reader cpu %6.1f ms, %6ld reads  writer system %6.1f ms\n", Name,
              C.Wall * 1e3, C.ReaderCpu * 1e3, C.Reads, C.WriterSystem * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const long Lines = argc > 1 ? std::atol(argv[1]) : 20000;
  const int Rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  // 59 bytes and a line feed, written with one write each.
  const std::string Line(59, 'l');
  qpbench::TDoubleScenario Scenario("when ls -v\nrepeat " + std::to_string(Lines) + "\nout " + Line + "\\n\nend\n");

  std::printf("%ld lines of 60 bytes, one write each (best of %d)\n", Lines, Rounds);
  const TCost Pipe = Best(Rounds, BarePipe);
  const TCost File = Best(Rounds, IntoFile);
  const TCost Runner = Best(Rounds, ThroughRunner);
  Print("bare pipe, read per piece", Pipe);
  Print("into a file", File);
  Print("RunProcess", Runner);

  char Text[96];
  std::snprintf(Text, sizeof Text, "bare pipe reader %ld", Pipe.Reads);
  qpbench::Figure("small writes: reads", double(Runner.Reads), "reads", Text,
                  double(Runner.Reads) / double(Pipe.Reads ? Pipe.Reads : 1));
  std::snprintf(Text, sizeof Text, "bare pipe reader %.1f ms", Pipe.ReaderCpu * 1e3);
  qpbench::Figure("small writes: reader CPU", Runner.ReaderCpu * 1e3, "ms", Text, Runner.ReaderCpu / Pipe.ReaderCpu);
  std::snprintf(Text, sizeof Text, "writing into a file %.1f ms", File.WriterSystem * 1e3);
  qpbench::Figure("small writes: writer system time", Runner.WriterSystem * 1e3, "ms", Text,
                  Runner.WriterSystem / File.WriterSystem);
  std::snprintf(Text, sizeof Text, "bare pipe %.1f ms", Pipe.Wall * 1e3);
  qpbench::Figure("small writes: run time", Runner.Wall * 1e3, "ms", Text, Runner.Wall / Pipe.Wall);

  // A fast writer of pieces below the small-read size: each read is small,
  // but a pause would let the pipe fill and keep the writer waiting.
  qpbench::TDoubleScenario FastPieces("when ls -v\nrepeat 10000\nout-pattern 8192\nend\n");
  std::printf("10 000 pieces of 8 KB, as fast as they go (best of %d)\n", Rounds);
  const TCost FastPiecesPipe = Best(Rounds, BarePipe);
  const TCost FastPiecesRunner = Best(Rounds, ThroughRunner);
  Print("bare pipe", FastPiecesPipe);
  Print("RunProcess", FastPiecesRunner);
  std::snprintf(Text, sizeof Text, "bare pipe %.1f ms", FastPiecesPipe.Wall * 1e3);
  qpbench::Figure("fast 8 KB pieces: run time", FastPiecesRunner.Wall * 1e3, "ms", Text, FastPiecesRunner.Wall / FastPiecesPipe.Wall);
  return 0;
}
