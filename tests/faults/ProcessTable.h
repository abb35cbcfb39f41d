// ProcessTable.h - what the fault tests learn from the system's process and
// descriptor tables.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace faulttest {

// Descriptors this process holds now.
std::size_t OpenDescriptorCount();

// Processes whose parent is this process, living or ended but not reaped.
std::vector<pid_t> ChildProcesses();

// Every living process named svn that runs with this test's double
// environment (its environment names our double's log): the double, and
// whatever it started.
std::vector<pid_t> DoubleProcesses();

// Kills every such process with SIGKILL; returns how many it found.
std::size_t KillDoubleProcesses();

}  // namespace faulttest
