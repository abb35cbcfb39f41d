// HostOs.h - what the stand-in host needs of the operating system: folder
// listings, files, temporary folders, a child process, and the loader.
// Folder and file names are UTF-8 here on every system; the Windows files
// convert at the system calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qp::host::os {

struct TFolderEntry {
  std::u16string Name;    // as the host shows it
  std::string NativeName;  // as the system spells it (POSIX: the bytes), for opening it
  bool Directory = false;
  std::int64_t Size = 0;
  std::uint64_t LastWrite = 0;  // UTC, 100 ns units since 1601-01-01
};

// The entries of Folder, without "." and "..". False when it cannot be read.
bool ListFolder(const std::string& Folder, std::vector<TFolderEntry>& Entries);
bool IsFolder(const std::string& Path);
// Folder made absolute against the current folder, without a trailing
// separator (except for a root); empty when it cannot be resolved.
std::string AbsoluteFolder(const std::string& Folder);
// The parent of an absolute folder; empty for a root.
std::string ParentFolder(const std::string& Folder);
std::string JoinPath(const std::string& Folder, const std::string& Name);
std::string CurrentFolder();
std::string ExecutableFolder();

// The whole file; false when it cannot be read (Bytes is then empty).
bool ReadFile(const std::string& Path, std::string& Bytes);
// Writes Bytes to a new file Path, replacing one of that name. A failed write
// leaves no partial file behind.
bool WriteFile(const std::string& Path, const std::string& Bytes);

// A new empty folder of ours under the system's temporary folder; empty on
// failure. RemoveTree deletes it with everything in it.
std::string MakeTempFolder();
void RemoveTree(const std::string& Folder);

// How a child run ended.
struct TChildEnd {
  int ExitCode = -1;       // -1: it could not run, or ended by a signal
  bool Cancelled = false;  // Cancel asked for its end, and it was ended
};

// Runs Words in Folder (no shell between): Input on its standard input, which
// is then closed; standard output discarded; standard error written to the
// new file ErrorFile. Cancel is asked every 50 ms while the child runs; when
// it answers true the child and whatever it started are ended. Every handle
// and descriptor of the run is closed on every way out.
TChildEnd RunChild(const std::vector<std::string>& Words, const std::string& Folder, const std::string& Input,
                   const std::string& ErrorFile, bool (*Cancel)());

// The OS loader.
class TLoadedModule {
 public:
  TLoadedModule() = default;
  TLoadedModule(const TLoadedModule&) = delete;
  TLoadedModule& operator=(const TLoadedModule&) = delete;
  ~TLoadedModule() { Unload(); }

  // False with the system's reason in Error.
  bool Load(const std::string& Path, std::string& Error);
  void Unload();
  bool Loaded() const { return FHandle != nullptr; }

 private:
  void* FHandle = nullptr;  // the loader's handle; ours to close
};

// The plug-in module's file name on this system ("quillpost.so", ".dll").
const char* DefaultModuleName();

// Windows: whether the process is ending (its modules are being told so),
// when a real host's heap may already be gone. POSIX: always false (the C
// heap stays until the end).
bool ProcessEnding();

}  // namespace qp::host::os
