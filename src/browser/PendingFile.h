// PendingFile.h - a copy that appears under its name only when it is whole.
//
// The bytes go to a temporary file in the target folder; Commit puts it in
// place of the target (replacing a file of that name) in one step, and a
// pending file that is never committed is removed, so a failed or interrupted
// copy leaves the folder as it was. The temporary file is named
// "~qp<process id>-<number>-<machine>.tmp" (the machine's name, its letters
// and digits); such a file of this machine whose process no longer runs (a
// host killed during a copy) and that nobody has open is removed by the next
// Open in its folder. Files of other machines and of any other name stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qp {

// True when Name may be written directly inside a folder: not empty, not "."
// or "..", no "/" or "\" or zero unit, not longer than the system's longest
// name (255 units on Windows, NAME_MAX bytes in the locale's codeset on POSIX). On Windows also no control character
// or one of <>:"|?*, no final dot or blank (the system would drop them), and
// no device name (CON, NUL, COM1..., with any extension, and with the blanks
// the system drops before the dot: "NUL .txt"). On POSIX the name's form in
// the locale's codeset must pass the same test once read back, so a character
// that conversion turns into a separator is refused too.
bool IsWritableEntryName(std::u16string_view Name);

class TPendingFile {
 public:
  TPendingFile() = default;
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;
  ~TPendingFile();  // removes the temporary file unless committed

  // Creates the temporary file in Folder for the target Folder + Name. False,
  // with nothing created, when Folder is empty, a folder has the target's
  // name, Name is not writable
  // (IsWritableEntryName), the system cannot name the target exactly (POSIX:
  // its form in the locale's codeset does not read back as itself), or the
  // file cannot be created. Windows takes any UTF-16 folder, long ones too.
  bool Open(std::u16string_view Folder, std::u16string_view Name);
  // Appends bytes; false once a write has failed (later writes do nothing).
  bool Write(const char* Bytes, std::size_t Length);
  // Closes the file and moves it over the target; a target or copy in use
  // for a moment is waited for (about a second). False when a write failed,
  // a folder took the target's name or the move did not happen; the
  // temporary file is then removed, unless the target is gone meanwhile
  // (a replace that removed it and could not finish): then the copy stays
  // under its temporary name.
  bool Commit();
  // Closes and removes the temporary file now.
  void Discard();

 private:
  std::u16string FTempName;    // path of the temporary file as the system calls take it; empty when none
  std::u16string FTargetName;  // path of the target, in the same form
  std::intptr_t FHandle = -1;  // the open temporary file; closed by Commit/Discard
  bool FFailed = false;
};

}  // namespace qp
