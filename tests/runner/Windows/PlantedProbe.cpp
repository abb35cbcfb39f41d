// A program that only leaves a mark: it creates the file "planted-ran" in its
// own folder and ends. Copied as svn.exe into folders where no svn may run.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t Self[MAX_PATH + 1];
  const DWORD Length = GetModuleFileNameW(nullptr, Self, MAX_PATH + 1);
  if (Length == 0 || Length > MAX_PATH) return 1;
  std::wstring Mark(Self, Length);
  Mark.resize(Mark.find_last_of(L'\\') + 1);
  Mark += L"planted-ran";
  HANDLE File = CreateFileW(Mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(File);
  return 0;
}
