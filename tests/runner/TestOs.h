// TestOs.h - what the runner's tests need to know of the system they run on.
#pragma once

#include <cstddef>
#include <string>

namespace runnertest {

// Descriptors (POSIX) or handles (Windows) the test process holds now.
std::size_t OpenHandleCount();
// The tests run under Wine.
bool UnderWine();
// Compares folder texts as the system does (case on Windows, trailing separator).
bool SameFolder(std::string A, std::string B);

}  // namespace runnertest
