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

// The processes this program started that are still there, never another
// program's. POSIX: its children, also those that ended but were not reaped
// (the kernel's parent link, which moves to init when a parent goes, so a
// reused id never counts). Windows: every process in the job this program
// put itself in at its start, which holds whatever it started, directly or
// through what that started (a parent id would not do: Wine reuses ids at
// once, under one server for every test program).
std::vector<TProcessId> ChildProcesses();

// Every living instance of the svn test double that this test started,
// directly or through a program it ran, and whatever the double started
// (POSIX: by a mark in their environment; Windows: in this program's job).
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
// answers whether it did. For what takes its time: a process starting, one
// ended from outside leaving the table. A run that returned has ended all it
// started: that is checked at once, without this.
// How long a test waits for what takes its time, on a machine as loaded as
// it may be: a minute. Only a failure waits that long.
constexpr std::chrono::minutes kStartLimit{1};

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
