// ProcessTable.h - what the fault tests learn from the system's process and
// descriptor (handle) tables, and how they end a child that hangs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace faulttest {

using TProcessId = std::uint32_t;

// Descriptors (POSIX) or handles (Windows) this process holds now.
std::size_t OpenDescriptorCount();

// Processes whose parent is this process; on POSIX also those that ended
// but were not reaped.
std::vector<TProcessId> ChildProcesses();

// Every living instance of the svn test double that this test started,
// directly or through a program it ran, and whatever the double started.
std::vector<TProcessId> DoubleProcesses();

// The living processes that the double with process id Double started (the
// holders of its pipes), also once the double itself has ended.
std::vector<TProcessId> StartedByDouble(TProcessId Double);

// POSIX only: the process group of a living process (0 when it has gone),
// and whether a process of Group still lives (a zombie has ended).
long ProcessGroupOf(TProcessId Pid);
bool GroupLives(long Group);

// Ends every such process as SIGKILL would (on Windows with exit code
// 128 + 9, the code the double gives for that signal); returns how many.
std::size_t KillDoubleProcesses();
// The same for the processes given.
void KillProcesses(const std::vector<TProcessId>& Processes);

// The exit code the runner reports for a double that crashes.
extern const std::uint32_t kCrashExitCode;

// The files of this process's background runs (quillpost-bg-PID-...) in the
// temporary folder.
std::vector<std::string> BackgroundRunFiles();

// Waits, at most Limit, until Done answers true, looking every 10 ms;
// answers whether it did. Processes take a moment to start and to leave the
// table.
template <class F>
bool Within(std::chrono::steady_clock::duration Limit, F&& Done) {
  const auto Until = std::chrono::steady_clock::now() + Limit;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > Until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace faulttest
