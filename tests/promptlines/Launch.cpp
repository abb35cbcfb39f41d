// Launch.cpp - runs one command line the way a Windows host may run a prompt
// line: handed to the command interpreter (cmd.exe /c LINE, or /V:ON for
// delayed expansion) or started directly, both through CreateProcessW. The
// line is read from a UTF-8 file, so that nothing quotes it on the way.
//
//   prompt_launch.exe cmd|cmdv|direct FILE     exit status: the child's
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string Mode = argv[1];
  std::ifstream In(argv[2], std::ios::binary);
  const std::string Utf8((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::wstring Line(Utf8.size() + 1, L'\0');
  const int Units = ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), int(Utf8.size()), Line.data(), int(Line.size()));
  if (Units <= 0) return 2;
  Line.resize(std::size_t(Units));
  std::wstring CommandLine = Mode == "cmd" ? L"cmd.exe /c " + Line : Mode == "cmdv" ? L"cmd.exe /V:ON /c " + Line : Line;
  STARTUPINFOW Start{};
  Start.cb = sizeof Start;
  Start.dwFlags = STARTF_USESTDHANDLES;
  Start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  Start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  Start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION Child{};
  if (!::CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Start, &Child))
    return 3;
  // Both handles are ours: closed here, after the child ends.
  ::WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Code = 4;
  ::GetExitCodeProcess(Child.hProcess, &Code);
  ::CloseHandle(Child.hThread);
  ::CloseHandle(Child.hProcess);
  return int(Code);
}
