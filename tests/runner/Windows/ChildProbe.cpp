// A child that tells what it was started with: whether it has a console
// window, and whether the job it runs in ends it when it crashes. Writes one
// line of both ("no-window die-on-crash", "window no-job", ...) to its
// standard output and ends with 1 when it has a console window, else 0.
#include <windows.h>

#include <string>

int wmain() {
  const bool Window = GetConsoleWindow() != nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
  // A null job handle asks about the job this process is in.
  const bool InJob =
      QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &Limits, sizeof Limits, nullptr) != 0;
  const bool DiesOnCrash =
      InJob && (Limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION) != 0;
  std::string Text = Window ? "window" : "no-window";
  Text += !InJob ? " no-job" : DiesOnCrash ? " die-on-crash" : " waits-on-crash";
  DWORD Written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), Text.data(), DWORD(Text.size()), &Written, nullptr);
  return Window ? 1 : 0;
}
