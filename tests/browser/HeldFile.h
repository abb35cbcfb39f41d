// HeldFile.h - a file kept open by the test the way another program would
// keep it: on Windows opened for reading with read sharing alone (no rename,
// no delete, no open without sharing may succeed meanwhile), on POSIX opened
// with an exclusive lock.
#pragma once

#include <cstdint>
#include <filesystem>

namespace qptest {

class THeldFile {
 public:
  explicit THeldFile(const std::filesystem::path& Path);  // Held() says whether it opened
  ~THeldFile() { Release(); }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;
  bool Held() const { return FHandle != -1; }
  void Release();

 private:
  std::intptr_t FHandle = -1;  // closed by Release
};

}  // namespace qptest
