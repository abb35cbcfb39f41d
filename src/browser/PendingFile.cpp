#include "browser/PendingFile.h"

#include "frame/CodePage.h"
#include "runner/ShellHelpers.h"

namespace qp {
namespace {

// The rules of the system's file names beyond the portable ones.
bool SystemAcceptsName(std::u16string_view Name);

// Creates a file that did not exist (exclusive); -1 when it cannot.
std::intptr_t CreateNewFile(const std::string& Path);
bool WriteAll(std::intptr_t Handle, const char* Bytes, std::size_t Length);
bool CloseFile(std::intptr_t Handle);
bool MoveOverTarget(const std::string& From, const std::string& To);
// After a failed CreateNewFile: the name was taken, another may do.
bool TempNameTaken();
void RemoveFile(const std::string& Path);
// A number that differs between processes, for temporary names.
unsigned long ProcessNumber();

}  // namespace
}  // namespace qp

#if QP_WINDOWS
#include "browser/Windows/PendingFile.inc"
#else
#include "browser/Unix/PendingFile.inc"
#endif

namespace qp {
namespace {

bool PortableAcceptsName(std::u16string_view Name) {
  if (Name.empty() || Name == u"." || Name == u"..") return false;
  for (char16_t c : Name)
    if (c == u'/' || c == u'\\' || c == u'\0') return false;
  return SystemAcceptsName(Name);
}

// Text in the ANSI code page that reads back as exactly Text.
bool AnsiRoundTrip(std::u16string_view Text, std::string& Ansi) {
  Ansi = WideToAnsi(Text);
  if (Ansi.find('\0') != std::string::npos) return false;
  return AnsiToWide(Ansi) == Text;
}

}  // namespace

bool IsWritableEntryName(std::u16string_view Name) {
  if (!PortableAcceptsName(Name)) return false;
  // Best-fit conversion may change a character into another ("¥" into "\" in
  // code page 932); the name the system will see must pass as well.
  const std::u16string back = AnsiToWide(WideToAnsi(Name));
  return PortableAcceptsName(back);
}

TPendingFile::~TPendingFile() { Discard(); }

bool TPendingFile::Open(std::u16string_view Folder, std::u16string_view Name) {
  Discard();
  FFailed = false;
  // No folder is no place: the separator alone would name the root.
  if (Folder.empty() || !IsWritableEntryName(Name)) return false;
  const std::u16string folder = WithTrailingBackslash(Folder);
  std::string ansiFolder, ansiTarget;
  // A folder or name that the ANSI code page cannot carry would be created
  // somewhere else, or under another name.
  if (!AnsiRoundTrip(folder, ansiFolder) || !AnsiRoundTrip(folder + std::u16string(Name), ansiTarget)) return false;

  static unsigned long counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp =
        ansiFolder + "~qp" + std::to_string(ProcessNumber()) + "-" + std::to_string(++counter) + ".tmp";
    const std::intptr_t handle = CreateNewFile(temp);
    if (handle != -1) {
      FHandle = handle;
      FTempName = temp;
      FTargetName = ansiTarget;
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
  const bool closed = CloseFile(FHandle);
  FHandle = -1;
  if (FFailed || !closed || !MoveOverTarget(FTempName, FTargetName)) {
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
