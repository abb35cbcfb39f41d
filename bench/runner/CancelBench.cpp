// Cancel latency: the time from a cancel request to the return of RunProcess,
// for a child that would otherwise never end (and a grandchild that holds its
// pipes), in a capture run.
// Usage: runner_cancel_bench [runs]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchFigures.h"
#include "DoubleScenario.h"
#include "frame/AnsiString.h"
#include "runner/Process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The moment the user asks to cancel; the check answers yes from then on.
std::atomic<Clock::rep> gRequestAt{0};

bool CancelAfterRequest() { return Clock::now().time_since_epoch().count() >= gRequestAt.load(); }

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::atoi(argv[1]) : 10;
  qpbench::TDoubleScenario Scenario("when ls -v\nout partial\\n\nholder 60000\nhang\n");
  const qp::TCancelCheck Previous = qp::SetCancelCheck(CancelAfterRequest);

  std::vector<double> Latencies;
  // Requests come at different points of the runner's check interval.
  for (int R = 0; R < Runs; ++R) {
    const auto RequestAt = Clock::now() + std::chrono::milliseconds(150 + 7 * R);
    gRequestAt = RequestAt.time_since_epoch().count();
    qp::AnsiString Out, Err;
    std::uint32_t Code = 0;
    const bool Started = qp::RunProcess(qpbench::DoubleCommand(u"ls -v"), u"/", "", Out, Err, Code);
    const double Latency = std::chrono::duration<double>(Clock::now() - RequestAt).count();
    if (!Started || Code != qp::kCancelledExitCode) {
      std::fprintf(stderr, "run %d was not cancelled (started %d, exit code %u)\n", R, int(Started), Code);
      return 1;
    }
    Latencies.push_back(Latency);
  }
  qp::SetCancelCheck(Previous);

  std::sort(Latencies.begin(), Latencies.end());
  const double Median = Latencies[Latencies.size() / 2], Worst = Latencies.back();
  std::printf("cancel of a hanging child, %d runs: median %.1f ms, worst %.1f ms\n", Runs, Median * 1e3,
              Worst * 1e3);
  qpbench::Figure("cancel latency (worst)", Worst * 1e3, "ms", "target 200 ms", Worst / 0.2);
  qpbench::Figure("cancel latency (median)", Median * 1e3, "ms", "target 200 ms", Median / 0.2);
  return 0;
}
