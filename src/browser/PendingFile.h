// PendingFile.h - a copy that appears under its name only when it is whole.
//
// The bytes go to a temporary file in the target folder; Commit puts it in
// place of the target (replacing a file of that name) in one step, and a
// pending file that is never committed is removed, so a failed or interrupted
// copy leaves the folder as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qp {

// True when Name may be written directly inside a folder: not empty, not "."
// or "..", no "/" or "\" or zero unit, on Windows also no ":" (or another
// character the system refuses), no reserved device name (CON, NUL, COM1...)
// and no final dot or blank, which the system would drop. The name's form in
// the ANSI code page must pass the same test once read back, so a character
// that best-fit conversion turns into a separator is refused too.
bool IsWritableEntryName(std::u16string_view Name);

class TPendingFile {
 public:
  TPendingFile() = default;
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;
  ~TPendingFile();  // removes the temporary file unless committed

  // Creates the temporary file in Folder for the target Folder + Name. False,
  // with nothing created, when Folder is empty, Name is not writable
  // (IsWritableEntryName), the folder's or the target's ANSI form does not
  // read back as itself, or the file cannot be created.
  bool Open(std::u16string_view Folder, std::u16string_view Name);
  // Appends bytes; false once a write has failed (later writes do nothing).
  bool Write(const char* Bytes, std::size_t Length);
  // Closes the file and moves it over the target. False when a write failed or
  // the move did not happen; the temporary file is then removed.
  bool Commit();
  // Closes and removes the temporary file now.
  void Discard();

 private:
  std::string FTempName;    // ANSI path of the temporary file; empty when none
  std::string FTargetName;  // ANSI path of the target
  std::intptr_t FHandle = -1;  // the open temporary file; closed by Commit/Discard
  bool FFailed = false;
};

}  // namespace qp
