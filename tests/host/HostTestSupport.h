// Helpers of the host's tests: a temporary folder with files, and the module
// under test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace hosttest {

// The plug-in module built with this tree.
inline const char* PluginFile() { return QP_TEST_PLUGIN; }

// A fresh folder, removed with everything in it at the end.
class TTempFolder {
 public:
  TTempFolder() {
    auto Base = std::filesystem::temp_directory_path();
    for (int i = 0;; ++i) {
      FPath = Base / ("vantel-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000) + "-" +
                      std::to_string(i));
      std::error_code E;
      if (std::filesystem::create_directory(FPath, E)) break;
    }
  }
  ~TTempFolder() {
    std::error_code E;
    std::filesystem::remove_all(FPath, E);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The folder as the host names it (UTF-8).
  std::string Utf8() const { return Utf8Of(FPath); }
  static std::string Utf8Of(const std::filesystem::path& P) {
    auto U = P.u8string();
    return std::string(U.begin(), U.end());
  }
  std::filesystem::path Child(const std::string& Utf8Name) const {
    return FPath / std::filesystem::u8path(Utf8Name);
  }

  void Write(const std::string& Utf8Name, const std::string& Bytes) const {
    std::filesystem::path P = Child(Utf8Name);
    std::filesystem::create_directories(P.parent_path());
    std::ofstream(P, std::ios::binary) << Bytes;
  }
  void MakeDir(const std::string& Utf8Name) const { std::filesystem::create_directories(Child(Utf8Name)); }
  std::string Read(const std::string& Utf8Name) const {
    std::ifstream In(Child(Utf8Name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path FPath;
};

}  // namespace hosttest
