// Runner benchmarks on Windows (run under Wine in the build), each beside its
// bare system counterpart:
//  - capture throughput of a child that writes fast, against reading the same
//    child's output from a bare pipe with blocking reads;
//  - a child writing many small lines, each its own write: our CPU time in the
//    run, against a bare blocking reader, which wakes for each write;
//  - a child that exits at once, against a bare CreateProcess and wait;
//  - the time from a cancel request to the run's return.
// Usage: windows_runner_bench [megabytes] [lines] [spawn-runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "frame/AnsiString.h"
#include "frame/CodePage.h"
#include "runner/CommandLine.h"
#include "runner/Process.h"

// After the project's headers, whose names the system's macros would hide.
#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

// User and kernel time of this process so far, in seconds.
double OwnCpuSeconds() {
  FILETIME Created, Ended, Kernel, User;
  GetProcessTimes(GetCurrentProcess(), &Created, &Ended, &Kernel, &User);
  auto Value = [](FILETIME T) { return (ULONGLONG(T.dwHighDateTime) << 32 | T.dwLowDateTime) / 1e7; };
  return Value(Kernel) + Value(User);
}

class TDiscard final : public qp::TOutputSink {
 public:
  void Write(const char*, std::size_t Length) override { Bytes += Length; }
  std::size_t Bytes = 0;
};

const std::wstring kProgram = [] {
  const std::u16string W = qp::Utf8ToWide(QP_SVN_DOUBLE_PROGRAM);
  return std::wstring(W.begin(), W.end());
}();

std::u16string RunnerLine(const char* Args) {
  return qp::QuoteArgument(std::u16string(kProgram.begin(), kProgram.end())) + u" " + qp::Utf8ToWide(Args);
}

// Starts the double with Args, its standard output into a bare pipe, and
// reads that pipe with blocking reads to its end. Returns seconds; Cpu gets
// our CPU time for it.
double BarePipeSeconds(const char* Args, std::size_t& Got, double& Cpu) {
  SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
  HANDLE Read = nullptr, Write = nullptr;
  if (!CreatePipe(&Read, &Write, &Inherit, 0)) return -1;
  SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdOutput = Startup.hStdError = Write;
  PROCESS_INFORMATION Info{};
  std::wstring Line = L"\"" + kProgram + L"\" " + std::wstring(Args, Args + std::strlen(Args));
  const double CpuBegin = OwnCpuSeconds();
  const auto Begin = Clock::now();
  const BOOL Started = CreateProcessW(nullptr, &Line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Info);
  CloseHandle(Write);
  if (!Started) {
    CloseHandle(Read);
    return -1;
  }
  std::vector<char> Buffer(64 * 1024);
  Got = 0;
  for (DWORD N = 0; ReadFile(Read, Buffer.data(), DWORD(Buffer.size()), &N, nullptr) && N > 0;) Got += N;
  WaitForSingleObject(Info.hProcess, INFINITE);
  const double S = Seconds(Clock::now() - Begin);
  Cpu = OwnCpuSeconds() - CpuBegin;
  CloseHandle(Info.hProcess);
  CloseHandle(Info.hThread);
  CloseHandle(Read);
  return S;
}

double RunnerSeconds(const char* Args, std::size_t& Got, double& Cpu) {
  TDiscard Out, Err;
  std::uint32_t Code = 0;
  const double CpuBegin = OwnCpuSeconds();
  const auto Begin = Clock::now();
  qp::RunProcess(RunnerLine(Args), u"", "", Out, Err, Code);
  const double S = Seconds(Clock::now() - Begin);
  Cpu = OwnCpuSeconds() - CpuBegin;
  Got = Out.Bytes + Err.Bytes;
  return S;
}

double BareSpawnSeconds() {
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Info{};
  std::wstring Line = L"\"" + kProgram + L"\" quick";
  const auto Begin = Clock::now();
  if (!CreateProcessW(nullptr, &Line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info)) return -1;
  WaitForSingleObject(Info.hProcess, INFINITE);
  const double S = Seconds(Clock::now() - Begin);
  CloseHandle(Info.hProcess);
  CloseHandle(Info.hThread);
  return S;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

Clock::time_point gCancelAt;
bool CancelWhenDue() { return Clock::now() >= gCancelAt; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const unsigned long Megabytes = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 64;
  const unsigned long Lines = argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 20000;
  const int SpawnRuns = argc > 3 ? _wtoi(argv[3]) : 40;

  wchar_t Temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, Temp);
  const std::wstring Scenario = std::wstring(Temp) + L"qp-windows-runner-bench.txt";
  {
    std::ofstream S(Scenario.c_str());
    S << "when cat big\nout-repeat " << Megabytes * 1024 * 1024 << " x\n"
      << "when ls -v\nrepeat " << Lines << "\nout       7 alice        1234 Dec 22 10:00 some-file-name.txt\\n\nend\n"
      << "when hang\nout partial\nhang\n"
      << "when quick\n";
  }
  SetEnvironmentVariableW(L"QP_SVN_DOUBLE_SCENARIO", Scenario.c_str());
  SetEnvironmentVariableW(L"QP_SVN_DOUBLE_LOG", nullptr);

  double Bare = 1e9, Runner = 1e9, Cpu = 0;
  std::size_t GotBare = 0, GotRunner = 0;
  for (int i = 0; i < 3; ++i) {
    Bare = std::min(Bare, BarePipeSeconds("cat big", GotBare, Cpu));
    Runner = std::min(Runner, RunnerSeconds("cat big", GotRunner, Cpu));
  }
  const double Mb = double(Megabytes);
  std::printf("capture of %lu MB: bare %.3f s (%zu bytes), RunProcess %.3f s (%zu bytes)\n", Megabytes, Bare, GotBare,
              Runner, GotRunner);
  char Text[96];
  std::snprintf(Text, sizeof Text, "bare pipe %.1f MB/s", Mb / Bare);
  qpbench::Figure("windows runner throughput", Mb / Runner, "MB/s", Text, Bare / Runner);

  double BareCpu = 1e9, RunnerCpu = 1e9, BareTime = 1e9, RunnerTime = 1e9;
  for (int i = 0; i < 3; ++i) {
    double C = 0;
    BareTime = std::min(BareTime, BarePipeSeconds("ls -v", GotBare, C));
    BareCpu = std::min(BareCpu, C);
    RunnerTime = std::min(RunnerTime, RunnerSeconds("ls -v", GotRunner, C));
    RunnerCpu = std::min(RunnerCpu, C);
  }
  std::printf("%lu lines, one write each: bare %.3f s, cpu %.3f s (%zu bytes); RunProcess %.3f s, cpu %.3f s (%zu bytes)\n",
              Lines, BareTime, BareCpu, GotBare, RunnerTime, RunnerCpu, GotRunner);
  std::snprintf(Text, sizeof Text, "bare blocking reader %.1f ms", BareCpu * 1e3);
  qpbench::Figure("windows small-write reader cpu", RunnerCpu * 1e3, "ms", Text,
                  BareCpu > 0 ? RunnerCpu / BareCpu : 0);
  std::snprintf(Text, sizeof Text, "bare blocking reader %.1f ms", BareTime * 1e3);
  qpbench::Figure("windows small-write run time", RunnerTime * 1e3, "ms", Text, RunnerTime / BareTime);

  std::vector<double> BareRuns, RunnerRuns;
  for (int i = 0; i < SpawnRuns; ++i) {
    BareRuns.push_back(BareSpawnSeconds());
    double C = 0;
    RunnerRuns.push_back(RunnerSeconds("quick", GotRunner, C));
  }
  const double B = Median(BareRuns), R = Median(RunnerRuns);
  std::snprintf(Text, sizeof Text, "bare CreateProcess+wait %.1f ms", B * 1e3);
  qpbench::Figure("windows spawn overhead", R * 1e3, "ms/run", Text, R / B);

  // A stalled child: the cancel check turns true 300 ms into the run; the
  // figure is the time from then to the run's return.
  qp::SetCancelCheck(CancelWhenDue);
  std::vector<double> Latencies;
  for (int i = 0; i < 5; ++i) {
    TDiscard Out, Err;
    std::uint32_t Code = 0;
    gCancelAt = Clock::now() + std::chrono::milliseconds(300);
    qp::RunProcess(RunnerLine("hang"), u"", "", Out, Err, Code);
    Latencies.push_back(Seconds(Clock::now() - gCancelAt));
    if (Code != qp::kCancelledExitCode) std::printf("cancel run %d: exit code %u\n", i, unsigned(Code));
  }
  qp::SetCancelCheck(nullptr);
  qpbench::Figure("windows cancel to return", Median(Latencies) * 1e3, "ms", "target 200 ms",
                  Median(Latencies) * 1e3 / 200);

  DeleteFileW(Scenario.c_str());
  return 0;
}
