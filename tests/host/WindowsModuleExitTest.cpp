// The module loaded when the process ends: told so by the system, it frees
// nothing into the host's heap and reads or writes none of it, since a real
// host may have torn that heap down by then (the stand-in's heap says so on
// standard error when a block is freed then; the child here scribbles over
// every live block of it first, so a look into one ends in a crash). The
// module holds a password then, which it wipes in memory of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "HostTestSupport.h"
#include "frame/CodePage.h"
#include "host/core/HostHeap.h"
#include "host/core/HostOs.h"
#include "host/core/Session.h"
#include "support/SvnDouble.h"

#include <windows.h>

namespace {

using namespace qp;
using namespace qp::host;

constexpr wchar_t kChildVariable[] = L"QP_MODULE_EXIT_CHILD";

// In the child while it ends: a read or write where nothing lies ends the
// process with code 3, said on standard error.
LONG CALLBACK SayAccessViolation(EXCEPTION_POINTERS* Exception) {
  if (Exception->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
  static const char kSaid[] = "access violation while the process ended\n";
  DWORD Written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kSaid, sizeof kSaid - 1, &Written, nullptr);
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

// In the child: from a working copy, a session goes to its repository
// through the module, logging in on the way, so that the module then holds
// blocks of the host's heap (the listable parent it remembers, the open
// repository, the held login); the host's heap is scribbled over, and the
// process ends without unloading the module. The svn double's scenario comes
// from the parent's environment.
[[noreturn]] void EndWithTheModuleHoldingBlocks() {
  // Nothing here is destroyed: the process ends first.
  auto* Dir = new hosttest::TTempFolder();
  Dir->MakeDir(".svn");
  auto* Out = new std::ostringstream();
  auto* Err = new std::ostringstream();
  auto* Session = new TSession(*Out, *Err);
  Session->Hooks().Login = [](const TLoginRequest&, TLogin& Answer) {
    Answer.User = "alice";
    Answer.Password.Assign("s3cret");
    return true;
  };
  TSessionOptions Options;
  Options.PluginFile = hosttest::PluginFile();
  Options.StartFolder = Dir->Utf8();
  const bool Opened = Session->Start(Options) && Session->RunScript("run SVNToRepository") == TStatus::Ok &&
                      Out->str().find("result\ttrue") != std::string::npos;
  if (!Opened) std::fprintf(stderr, "the child did not open the repository: %s%s\n", Out->str().c_str(), Err->str().c_str());
  std::fflush(nullptr);
  ScribbleOverLiveBlocks();
  // The system catches what goes wrong in a module's end notification and
  // ends the process all the same; a handler that comes first says so.
  ::AddVectoredExceptionHandler(1, SayAccessViolation);
  ::ExitProcess(Opened ? 0 : 2);
}

TEST(ModuleAtProcessEnd, FreesAndTouchesNothingOfTheHostsHeap) {
  if (::GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0) EndWithTheModuleHoldingBlocks();
  qptest::TSvnDouble Svn;
  // Every run but the version's and the working copy's wants alice's login.
  const std::string Login = " * --username alice --password-from-stdin\nread-line\n";
  Svn.Scenario("when --version\nout 1.14.2\\n\nwhen info --xml\n" +
               qptest::OutStep(qptest::XmlInfo("dir", "svn://h/r/trunk")) + "when ls --xml" + Login +
               qptest::OutStep(qptest::XmlListing("svn://h/r/trunk", {{"a.txt", false, 1}})) + "when ls" + Login +
               "when\nerr svn: E170001: Authentication error from server: Password incorrect\\n\nexit 1\n");

  // This program again, as the child, its standard error into a file.
  hosttest::TTempFolder Dir;
  const std::u16string ErrorsPath = Utf8ToWide(Dir.Utf8() + "\\errors.txt");
  SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
  HANDLE Errors = ::CreateFileW(reinterpret_cast<LPCWSTR>(ErrorsPath.c_str()), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
  ASSERT_NE(Errors, INVALID_HANDLE_VALUE);
  wchar_t Self[MAX_PATH + 1];
  const DWORD SelfLength = ::GetModuleFileNameW(nullptr, Self, MAX_PATH + 1);
  ASSERT_TRUE(SelfLength > 0 && SelfLength <= MAX_PATH);
  std::wstring Line = L"\"" + std::wstring(Self, SelfLength) + L"\" --gtest_filter=ModuleAtProcessEnd.*";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  Startup.hStdOutput = Errors;
  Startup.hStdError = Errors;
  PROCESS_INFORMATION Child{};
  ::SetEnvironmentVariableW(kChildVariable, L"1");
  const BOOL Started = ::CreateProcessW(nullptr, &Line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Child);
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  ::CloseHandle(Errors);  // the child holds its own
  ASSERT_TRUE(Started);
  DWORD Code = 99;
  EXPECT_EQ(::WaitForSingleObject(Child.hProcess, 60000), WAIT_OBJECT_0);
  ::GetExitCodeProcess(Child.hProcess, &Code);
  ::CloseHandle(Child.hProcess);  // both handles are ours
  ::CloseHandle(Child.hThread);
  std::string Said;
  os::ReadFile(Dir.Utf8() + "\\errors.txt", Said);
  EXPECT_EQ(Code, 0u) << Said;
  EXPECT_EQ(Said.find("freed while the process ended"), std::string::npos) << Said;
  // The child logged in on its way.
  bool LoggedIn = false;
  for (const qptest::TSvnCall& Call : Svn.Calls()) LoggedIn = LoggedIn || Call.Input == "s3cret\r\n";
  EXPECT_TRUE(LoggedIn);
}

}  // namespace
