#include "browser/PendingFile.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "frame/CodePage.h"
#include "runner/ShellHelpers.h"

namespace qp {
namespace {

// The rules of the system's file names beyond the portable ones.
bool SystemAcceptsName(std::u16string_view Name);
// The name as the system will store it (POSIX: read back from the locale's
// codeset; Windows: itself, the calls take UTF-16).
std::u16string NameAsSystemSees(std::u16string_view Name);

// Folder in the form the file calls below take, with a separator at its end,
// leaving room for names up to LongestName units; false when the system
// cannot name it exactly.
bool SystemFolder(std::u16string_view Folder, std::size_t LongestName, std::u16string& Out);
// Whether the system can name Path (a SystemFolder and a name) exactly.
bool SystemCanName(const std::u16string& Path);

// Creates a file that did not exist (exclusive) and holds it so that a sweep
// of another process sees it in use (Windows: opened with read sharing alone;
// POSIX: an exclusive lock); -1 when it cannot.
std::intptr_t CreateNewFile(const std::u16string& Path);
bool WriteAll(std::intptr_t Handle, const char* Bytes, std::size_t Length);
bool CloseFile(std::intptr_t Handle);

enum class TMove {
  Done,    // From is now To
  Busy,    // To or From is in use for a moment (another program has it open); nothing changed
  Failed,  // the move cannot be done
};
// Puts From in place of To; a file To that exists keeps what the user set on
// it where the system can keep it (Windows: attributes, security, streams;
// POSIX: the permission bits).
TMove MoveOverTarget(const std::u16string& From, const std::u16string& To);
// Waits a moment before a Busy move is tried again.
void PauseBeforeRetry();
// Whether something of that name exists, and whether it is a folder (or a
// link to one).
bool PathExists(const std::u16string& Path);
bool IsFolder(const std::u16string& Path);
// After a failed CreateNewFile: the name was taken, another may do.
bool TempNameTaken();
void RemoveFile(const std::u16string& Path);
// Removes Path when no process has it open (Windows) or holds its lock
// (POSIX); a file in use stays.
void RemoveFileUnused(const std::u16string& Path);
// A number that differs between processes, for temporary names.
unsigned long ProcessNumber();
// This machine's name as the system gives it; empty when it gives none.
std::u16string MachineName();
// Whether a process of that number may still run (a process the system
// cannot tell about counts as running).
bool ProcessRuns(unsigned long Number);
// Calls Visit with the name of each plain file in Folder (a SystemFolder)
// whose name starts with Prefix and ends with Suffix (the system may match
// them without regard to case).
void ForEachFileLike(const std::u16string& Folder, std::u16string_view Prefix, std::u16string_view Suffix,
                     const std::function<void(std::u16string_view)>& Visit);

}  // namespace
}  // namespace qp

#if QP_WINDOWS
#include "browser/Windows/PendingFile.inc"
#else
#include "browser/Unix/PendingFile.inc"
#endif

namespace qp {
namespace {

constexpr std::u16string_view kTempPrefix = u"~qp";
constexpr std::u16string_view kTempSuffix = u".tmp";
// The machine's part of a temporary name: letters and digits of its name,
// at most this many.
constexpr std::size_t kLongestMachine = 32;
// "~qp" + a 32-bit process number + "-" + a 32-bit counter + "-" + the
// machine + ".tmp".
// A Busy move is tried this many times more, PauseBeforeRetry apart.
constexpr int kMoveRetries = 20;
constexpr std::size_t kLongestTempName = 3 + 10 + 1 + 10 + 1 + kLongestMachine + 4;

// The machine in the form temporary names carry it: a folder on a share may
// hold the files of other machines, whose process numbers say nothing here.
// Other characters become "_"; empty when the system names no machine.
const std::u16string& MachineTag() {
  static const std::u16string Tag = [] {
    std::u16string Name = MachineName().substr(0, kLongestMachine);
    for (char16_t& c : Name)
      if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) c = u'_';
    return Name;
  }();
  return Tag;
}

std::u16string TempName(unsigned long Process, unsigned long Number) {
  std::u16string Name(kTempPrefix);
  for (unsigned long Part : {Process, Number}) {
    const std::string Digits = std::to_string(Part);
    Name.append(Digits.begin(), Digits.end());
    Name += u"-";
  }
  return Name + MachineTag() + std::u16string(kTempSuffix);
}

// Reads a decimal number of 1 to 10 digits, no leading zero, that fits 32
// bits; false otherwise.
bool ReadNumber(std::u16string_view Digits, unsigned long& Number) {
  if (Digits.empty() || Digits.size() > 10 || (Digits[0] == u'0' && Digits.size() > 1)) return false;
  unsigned long long Value = 0;
  for (char16_t c : Digits) {
    if (c < u'0' || c > u'9') return false;
    Value = Value * 10 + (c - u'0');
  }
  if (Value > 0xFFFFFFFFull) return false;
  Number = static_cast<unsigned long>(Value);
  return true;
}

// The process number in a name of exactly the temporary files' form that
// this machine's copies give; false for any other name (another machine's,
// a user's file of a like name).
bool OurTempNameProcess(std::u16string_view Name, unsigned long& Process) {
  if (Name.size() <= kTempPrefix.size() + kTempSuffix.size() || Name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      Name.substr(Name.size() - kTempSuffix.size()) != kTempSuffix)
    return false;
  std::u16string_view Middle = Name.substr(kTempPrefix.size(), Name.size() - kTempPrefix.size() - kTempSuffix.size());
  const std::size_t Dash = Middle.find(u'-');
  if (Dash == std::u16string_view::npos || !ReadNumber(Middle.substr(0, Dash), Process)) return false;
  Middle.remove_prefix(Dash + 1);
  const std::size_t Second = Middle.find(u'-');
  unsigned long Counter = 0;
  return Second != std::u16string_view::npos && ReadNumber(Middle.substr(0, Second), Counter) &&
         Middle.substr(Second + 1) == MachineTag();
}

// Removes the temporary files that a process of this machine left in Folder
// when it ended during a copy. Files of a running process (this one too),
// files still open, and files of other machines stay.
void RemoveStaleTempFiles(const std::u16string& Folder) {
  if (MachineTag().empty()) return;  // no machine to tell ours by
  std::vector<std::u16string> Stale;
  ForEachFileLike(Folder, kTempPrefix, kTempSuffix, [&](std::u16string_view Name) {
    unsigned long Process = 0;
    if (OurTempNameProcess(Name, Process) && !ProcessRuns(Process)) Stale.emplace_back(Name);
  });
  for (const std::u16string& Name : Stale) RemoveFileUnused(Folder + Name);
}

bool PortableAcceptsName(std::u16string_view Name) {
  if (Name.empty() || Name == u"." || Name == u"..") return false;
  for (char16_t c : Name)
    if (c == u'/' || c == u'\\' || c == u'\0') return false;
  return SystemAcceptsName(Name);
}

}  // namespace

bool IsWritableEntryName(std::u16string_view Name) {
  // A conversion may change a character into another (POSIX: a codeset that
  // cannot hold it); the name the system will see must pass as well.
  return PortableAcceptsName(Name) && PortableAcceptsName(NameAsSystemSees(Name));
}

TPendingFile::~TPendingFile() { Discard(); }

bool TPendingFile::Open(std::u16string_view Folder, std::u16string_view Name) {
  Discard();
  FFailed = false;
  // No folder is no place: the separator alone would name the root.
  if (Folder.empty() || !IsWritableEntryName(Name)) return false;
  std::u16string SysFolder;
  if (!SystemFolder(Folder, std::max(Name.size(), kLongestTempName), SysFolder)) return false;
  // A target that the system cannot name would be created under another name.
  std::u16string Target = SysFolder + std::u16string(Name);
  // A folder of that name is never moved aside or replaced.
  if (!SystemCanName(Target) || IsFolder(Target)) return false;
  RemoveStaleTempFiles(SysFolder);

  static unsigned long Counter = 0;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::u16string Temp = SysFolder + TempName(ProcessNumber(), ++Counter);
    const std::intptr_t Handle = CreateNewFile(Temp);
    if (Handle != -1) {
      FHandle = Handle;
      FTempName = std::move(Temp);
      FTargetName = std::move(Target);
      return true;
    }
    if (!TempNameTaken()) return false;
  }
  return false;
}

bool TPendingFile::Write(const char* Bytes, std::size_t Length) {
  if (FHandle == -1 || FFailed) return false;
  if (Length > 0 && !WriteAll(FHandle, Bytes, Length)) FFailed = true;
  return !FFailed;
}

bool TPendingFile::Commit() {
  if (FHandle == -1) return false;
  const bool Closed = CloseFile(FHandle);
  FHandle = -1;
  if (FFailed || !Closed || IsFolder(FTargetName)) {
    Discard();
    return false;
  }
  // Scanners, indexers and sync clients open a file for a moment right
  // after it was written or replaced: a move that finds it so is tried
  // again for about a second.
  const bool TargetWas = PathExists(FTargetName);
  TMove Result = MoveOverTarget(FTempName, FTargetName);
  for (int Retry = 0; Result == TMove::Busy && Retry < kMoveRetries; ++Retry) {
    PauseBeforeRetry();
    Result = MoveOverTarget(FTempName, FTargetName);
  }
  if (Result == TMove::Done) {
    FTempName.clear();
    return true;
  }
  // A replace that removed the old file and then could not rename the copy
  // leaves the copy as the only one: it stays under its temporary name.
  if (TargetWas && !PathExists(FTargetName) && PathExists(FTempName)) FTempName.clear();
  Discard();
  return false;
}

void TPendingFile::Discard() {
  if (FHandle != -1) CloseFile(FHandle);
  FHandle = -1;
  if (!FTempName.empty()) RemoveFile(FTempName);
  FTempName.clear();
}

}  // namespace qp
