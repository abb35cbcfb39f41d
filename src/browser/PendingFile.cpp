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

// Creates a file that did not exist (exclusive); -1 when it cannot.
std::intptr_t CreateNewFile(const std::u16string& Path);
bool WriteAll(std::intptr_t Handle, const char* Bytes, std::size_t Length);
bool CloseFile(std::intptr_t Handle);
// Puts From in place of To; a file To that exists keeps what the user set on
// it where the system can keep it (Windows: attributes, security, streams).
bool MoveOverTarget(const std::u16string& From, const std::u16string& To);
// After a failed CreateNewFile: the name was taken, another may do.
bool TempNameTaken();
void RemoveFile(const std::u16string& Path);
// A number that differs between processes, for temporary names.
unsigned long ProcessNumber();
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
// "~qp" + a 32-bit process number + "-" + a 32-bit counter + ".tmp".
constexpr std::size_t kLongestTempName = 3 + 10 + 1 + 10 + 4;

std::u16string TempName(unsigned long Process, unsigned long Number) {
  std::u16string Name(kTempPrefix);
  for (unsigned long Part : {Process, Number}) {
    const std::string Digits = std::to_string(Part);
    Name.append(Digits.begin(), Digits.end());
    Name += Part == Process ? u"-" : kTempSuffix;
  }
  return Name;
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

// The process number in a name of exactly the temporary files' form.
bool TempNameProcess(std::u16string_view Name, unsigned long& Process) {
  if (Name.size() <= kTempPrefix.size() + kTempSuffix.size() || Name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      Name.substr(Name.size() - kTempSuffix.size()) != kTempSuffix)
    return false;
  const std::u16string_view Middle =
      Name.substr(kTempPrefix.size(), Name.size() - kTempPrefix.size() - kTempSuffix.size());
  const std::size_t Dash = Middle.find(u'-');
  unsigned long Counter = 0;
  return Dash != std::u16string_view::npos && ReadNumber(Middle.substr(0, Dash), Process) &&
         ReadNumber(Middle.substr(Dash + 1), Counter);
}

// Removes the temporary files that a process left in Folder when it ended
// during a copy. Files of a running process (this one too) stay.
void RemoveStaleTempFiles(const std::u16string& Folder) {
  std::vector<std::u16string> Stale;
  ForEachFileLike(Folder, kTempPrefix, kTempSuffix, [&](std::u16string_view Name) {
    unsigned long Process = 0;
    if (TempNameProcess(Name, Process) && !ProcessRuns(Process)) Stale.emplace_back(Name);
  });
  for (const std::u16string& Name : Stale) RemoveFile(Folder + Name);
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
  if (!SystemCanName(Target)) return false;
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
  if (FFailed || !Closed || !MoveOverTarget(FTempName, FTargetName)) {
    Discard();
    return false;
  }
  FTempName.clear();
  return true;
}

void TPendingFile::Discard() {
  if (FHandle != -1) CloseFile(FHandle);
  FHandle = -1;
  if (!FTempName.empty()) RemoveFile(FTempName);
  FTempName.clear();
}

}  // namespace qp
