// The runner on Windows (under Wine in the build): which svn.exe runs, which
// of our handles the child gets, the job that ends the child with the host,
// a cancel, and the Esc key as the desktop layer reads it (its state, and
// presses in the thread's queue).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTable.h"
#include "TestOs.h"
#include "frame/CodePage.h"
#include "frame/Desktop.h"
#include "frame/Windows/CancelKey.h"
#include "runner/ChildEnvironment.h"
#include "runner/Process.h"
#include "support/SvnDouble.h"

// After the project's headers, whose names the system's macros would hide.
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qptest::TSvnDouble;

struct TRun {
  bool Started = false;
  qp::AnsiString Out, Err;
  std::uint32_t Code = 12345;
};

TRun RunIn(std::u16string_view Line, const std::string& Folder) {
  TRun R;
  R.Started = qp::RunProcess(Line, qp::Utf8ToWide(Folder), "", R.Out, R.Err, R.Code);
  return R;
}

std::wstring Wide(const std::string& Utf8) {
  const std::u16string W = qp::Utf8ToWide(Utf8);
  return std::wstring(W.begin(), W.end());
}

// Owns one handle and closes it when it goes.
struct THandle {
  HANDLE H = nullptr;
  explicit THandle(HANDLE Handle = nullptr) : H(Handle) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() {
    if (H && H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
};

// The process's current folder, changed for as long as this lives.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::string& Folder) {
    wchar_t Old[MAX_PATH + 1];
    const DWORD Length = GetCurrentDirectoryW(MAX_PATH + 1, Old);
    FOld.assign(Old, Length <= MAX_PATH ? Length : 0);
    SetCurrentDirectoryW(Wide(Folder).c_str());
  }
  ~TCurrentFolder() { SetCurrentDirectoryW(FOld.c_str()); }

 private:
  std::wstring FOld;
};

std::string PathVariable() {
  wchar_t Buffer[32768];
  const DWORD Length = GetEnvironmentVariableW(L"PATH", Buffer, 32768);
  return qp::WideToUtf8(std::u16string(Buffer, Buffer + (Length < 32768 ? Length : 0)));
}

void SetPathVariable(const std::string& Value) { SetEnvironmentVariableW(L"PATH", Wide(Value).c_str()); }

// A planted svn.exe (the probe: it only leaves the file "planted-ran" beside
// itself) in the folder the host stands in, and another in the command's
// working folder. Neither may ever run, whatever PATH holds.
TEST(WindowsRunner, PlantedSvnNeverRuns) {
  TSvnDouble Svn;
  Svn.Scenario("when\nout from-path\n");
  const std::string Browsed = Svn.PathIn("browsed"), Work = Svn.PathIn("working copy"), Empty = Svn.PathIn("empty");
  for (const std::string& Folder : {Browsed, Work, Empty}) fs::create_directory(Folder);
  for (const std::string& Folder : {Browsed, Work}) fs::copy_file(QP_PLANTED_PROBE, Folder + "\\svn.exe");
  const std::string DoublePath = PathVariable();
  TCurrentFolder Here(Browsed);

  struct {
    const char* Name;
    std::string Path;
    bool Runs;  // the double on PATH runs
  } Cases[] = {
      {"the double on PATH", DoublePath, true},
      {"no svn on PATH", Empty, false},
      {"relative folders on PATH", ".;working copy;" + Empty, false},
  };
  for (const auto& C : Cases) {
    SetPathVariable(C.Path);
    Svn.ClearCalls();
    const TRun R = RunIn(u"svn info", Work);
    SetPathVariable(DoublePath);
    EXPECT_EQ(R.Started, C.Runs) << C.Name;
    EXPECT_EQ(Svn.Calls().size(), C.Runs ? 1u : 0u) << C.Name;
    if (C.Runs) {
      EXPECT_EQ(R.Out.View(), "from-path") << C.Name;
    }
    EXPECT_FALSE(fs::exists(Browsed + "\\planted-ran")) << C.Name << ": the current folder's svn.exe ran";
    EXPECT_FALSE(fs::exists(Work + "\\planted-ran")) << C.Name << ": the working folder's svn.exe ran";
  }
}

// Starts Program in Folder and waits for its end; its exit code, or -1 when
// it did not start or end within a minute.
long RunProgramIn(const std::string& Program, const std::string& Folder, DWORD Flags = 0) {
  std::wstring Line = L"\"" + Wide(Program) + L"\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Info{};
  if (!CreateProcessW(nullptr, &Line[0], nullptr, nullptr, FALSE, Flags, nullptr, Wide(Folder).c_str(), &Startup,
                      &Info))
    return -1;
  THandle Process(Info.hProcess), Thread(Info.hThread);
  DWORD Code = 0;
  if (WaitForSingleObject(Process.H, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(Process.H, &Code)) return -1;
  return long(Code);
}

// A portable setup: an svn.exe beside the host's program runs before the one
// on PATH; the current folder's still never does.
TEST(WindowsRunner, SvnBesideTheHostsProgramRunsBeforePath) {
  TSvnDouble Svn;
  Svn.Scenario("when\nout from-path\n");
  const std::string Portable = Svn.PathIn("portable"), Browsed = Svn.PathIn("browsed");
  for (const std::string& Folder : {Portable, Browsed}) fs::create_directory(Folder);
  fs::copy_file(QP_RUNNER_HOST, Portable + "\\host.exe");
  fs::copy_file(QP_PLANTED_PROBE, Browsed + "\\svn.exe");

  EXPECT_EQ(RunProgramIn(Portable + "\\host.exe", Browsed), 0);
  EXPECT_EQ(Svn.Calls().size(), 1u) << "nothing beside the host: PATH's svn runs";

  fs::copy_file(QP_PLANTED_PROBE, Portable + "\\svn.exe");
  Svn.ClearCalls();
  EXPECT_EQ(RunProgramIn(Portable + "\\host.exe", Browsed), 0);
  EXPECT_TRUE(fs::exists(Portable + "\\planted-ran")) << "the svn.exe beside the host did not run";
  EXPECT_TRUE(Svn.Calls().empty());
  EXPECT_FALSE(fs::exists(Browsed + "\\planted-ran")) << "the current folder's svn.exe ran";
}

// svn is a console program: started plainly it would get a console window
// of its own (a taskbar button on every run). Ours sees none, whether the
// host has a console or not; and its job ends it at once when it crashes,
// with no error box that waits for a person.
TEST(WindowsRunner, TheChildHasNoConsoleWindowAndEndsAtItsCrash) {
  const TRun R = RunIn(u"\"" + qp::Utf8ToWide(QP_CHILD_PROBE) + u"\"", "");
  ASSERT_TRUE(R.Started);
  // Wine keeps a job's limits but reads them back as none, and ends a
  // crashed process itself when its debugger is off (as in these tests).
  const bool UnderWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (UnderWine) {
    EXPECT_TRUE(R.Out.View() == "no-window die-on-crash" || R.Out.View() == "no-window waits-on-crash") << R.Out.View();
  } else {
    EXPECT_EQ(R.Out.View(), "no-window die-on-crash");
  }

  // From a host without a console: the small host, detached, runs the probe
  // as the svn.exe beside it and ends with its exit code. (Under Wine a
  // console gets a window only on Wine's desktop: the test runs there too.)
  TSvnDouble Svn;
  const std::string Portable = Svn.PathIn("portable");
  fs::create_directory(Portable);
  fs::copy_file(QP_RUNNER_HOST, Portable + "\\host.exe");
  fs::copy_file(QP_CHILD_PROBE, Portable + "\\svn.exe");
  EXPECT_EQ(RunProgramIn(Portable + "\\host.exe", Portable, DETACHED_PROCESS), 0);

  // A crash ends the run with the exception's code.
  Svn.Scenario("when\nout partial\ncrash\n");
  const TRun Crashed = RunIn(u"svn ls", Svn.Folder());
  ASSERT_TRUE(Crashed.Started);
  EXPECT_EQ(Crashed.Code, std::uint32_t(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(Crashed.Out.View(), "partial");
}

// Starts the double as a plain program that inherits every inheritable
// handle, its standard output into File; returns what it wrote there.
std::string RunInheritingEverything(const std::string& File) {
  SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
  std::string Written;
  {
    THandle Out(CreateFileW(Wide(File).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = Startup.hStdError = Out.H;
    PROCESS_INFORMATION Info{};
    std::wstring Line = L"\"" + Wide(TSvnDouble::ProgramFolder()) + L"\\svn.exe\" ls";
    if (!CreateProcessW(nullptr, &Line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Info)) return "";
    THandle Process(Info.hProcess), Thread(Info.hThread);
    WaitForSingleObject(Process.H, 60000);
  }
  std::FILE* In = _wfopen(Wide(File).c_str(), L"rb");
  if (!In) return "";
  char Buffer[64];
  Written.assign(Buffer, std::fread(Buffer, 1, sizeof Buffer, In));
  std::fclose(In);
  return Written;
}

// Inside an environment scope the child gets the host's variables with the
// changes made (names in any case, as the system compares them); outside it
// the host's own.
TEST(WindowsRunner, AnEnvironmentScopeChangesOnlyItsChildren) {
  SetEnvironmentVariableW(L"QP_ENV_KEPT", L"kept");
  SetEnvironmentVariableW(L"QP_ENV_GONE", L"gone");
  SetEnvironmentVariableW(L"QP_ENV_SET", L"before");
  const auto Seen = [] {
    const TRun R = RunIn(u"cmd /c set QP_ENV_", std::filesystem::temp_directory_path().string());
    EXPECT_TRUE(R.Started);
    return std::string(R.Out.View());
  };
  {
    const qp::TChildEnvironmentScope Scope({{"qp_env_set", std::string("C")}, {"Qp_Env_Gone", std::nullopt}});
    EXPECT_EQ(Seen(), "QP_ENV_KEPT=kept\r\nqp_env_set=C\r\n");
  }
  EXPECT_EQ(Seen(), "QP_ENV_GONE=gone\r\nQP_ENV_KEPT=kept\r\nQP_ENV_SET=before\r\n");
  for (const wchar_t* Name : {L"QP_ENV_KEPT", L"QP_ENV_GONE", L"QP_ENV_SET"}) SetEnvironmentVariableW(Name, nullptr);
}

TEST(WindowsRunner, ChildGetsNoneOfTheHostsInheritableHandles) {
  TSvnDouble Svn;
  SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
  THandle Event(CreateEventW(&Inherit, TRUE, FALSE, nullptr));
  ASSERT_TRUE(Event.H);
  char Hex[32];
  std::snprintf(Hex, sizeof Hex, "%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(Event.H)));
  Svn.Scenario(std::string("when\nhandle-valid ") + Hex + "\n");
  // The control: a start that inherits all gives the double this very value,
  // so the step sees an inherited handle where there is one.
  ASSERT_EQ(RunInheritingEverything(Svn.PathIn("control.txt")), "valid\n");

  const TRun R = RunIn(u"svn ls", Svn.Folder());
  ASSERT_TRUE(R.Started);
  EXPECT_EQ(R.Out.View(), "invalid\n");
  EXPECT_EQ(R.Code, 0u);
}

using faulttest::Within;

// The host in miniature runs a child that hangs, beside a grandchild the
// child started; the host is then ended from outside, as a crash or the task
// manager would. Neither the child nor the grandchild may outlive it, also
// when the host itself runs in a job (one that lets children leave it).
TEST(WindowsRunner, HostEndedWithAChildRunningLeavesNoChild) {
  for (const bool InJob : {false, true}) {
    SCOPED_TRACE(InJob ? "host in a job" : "host alone");
    TSvnDouble Svn;
    Svn.Scenario("when\nholder 60000\nhang\n");
    std::wstring Line = L"\"" + Wide(QP_RUNNER_HOST) + L"\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    ASSERT_TRUE(CreateProcessW(nullptr, &Line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               Wide(Svn.Folder()).c_str(), &Startup, &Info));
    THandle Host(Info.hProcess), HostThread(Info.hThread);
    THandle HostJob(InJob ? CreateJobObjectW(nullptr, nullptr) : nullptr);
    if (InJob) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
      Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
      ASSERT_TRUE(SetInformationJobObject(HostJob.H, JobObjectExtendedLimitInformation, &Limits, sizeof Limits));
      ASSERT_TRUE(AssignProcessToJobObject(HostJob.H, Host.H));
    }
    ResumeThread(HostThread.H);
    EXPECT_TRUE(Within(faulttest::kStartLimit, [] { return faulttest::DoubleProcesses().size() >= 2; }));
    EXPECT_EQ(faulttest::DoubleProcesses().size(), 2u);

    ASSERT_TRUE(TerminateProcess(Host.H, 1));
    ASSERT_EQ(WaitForSingleObject(Host.H, 60000), WAIT_OBJECT_0);
    // The host's job ends them as the system closes the host's handles, after its end.
    EXPECT_TRUE(Within(faulttest::kStartLimit, [] { return faulttest::DoubleProcesses().empty(); }))
        << faulttest::KillDoubleProcesses() << " left running";
  }
}

// A host ended from outside while its folders are listed ahead in the
// background: the runs go with it (their job), and so do their files
// (delete-on-close), in the temporary folder it was given.
TEST(WindowsRunner, HostEndedWhileListingAheadLeavesNoRunAndNoFile) {
  TSvnDouble Svn;
  const std::string Root = "svn://server/repo/trunk";
  Svn.Scenario("when ls --xml " + Root + "@\n" +
               qptest::OutStep(qptest::XmlListing(Root, {{"a", true}, {"b", true}, {"c", true}, {"d", true},
                                                         {"e", true}})) +
               "when ls --xml\nsleep 60000\nwhen ls\nout trunk/\\n\n");
  const std::filesystem::path Temp = std::filesystem::path(Svn.PathIn("temp"));
  std::filesystem::create_directory(Temp);
  const std::wstring OldTmp = _wgetenv(L"TMP") ? _wgetenv(L"TMP") : L"";
  _wputenv_s(L"TMP", (Temp.wstring() + L"\\").c_str());  // the host's temporary folder, ours to look into
  std::wstring Line = L"\"" + Wide(QP_LISTING_AHEAD_HOST) + L"\" " + Wide(Root);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Info{};
  const bool Started = CreateProcessW(nullptr, &Line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      Wide(Svn.Folder()).c_str(), &Startup, &Info);
  _wputenv_s(L"TMP", OldTmp.c_str());
  ASSERT_TRUE(Started);
  THandle Host(Info.hProcess), HostThread(Info.hThread);
  // The listing, then two background runs (four folders and one), each
  // counted once it has logged its call and shows as the double.
  const auto Background = [&] {
    std::size_t Calls = 0;
    for (const std::string& Line : Svn.CallLines()) Calls += Line.find("--non-interactive") != std::string::npos;
    return Calls;
  };
  EXPECT_TRUE(Within(faulttest::kStartLimit,
                     [&] { return Background() == 2 && faulttest::DoubleProcesses().size() == 2; }));
  EXPECT_EQ(faulttest::DoubleProcesses().size(), 2u);
  EXPECT_FALSE(std::filesystem::is_empty(Temp)) << "the runs' files are where they were asked to be";

  ASSERT_TRUE(TerminateProcess(Host.H, 1));
  ASSERT_EQ(WaitForSingleObject(Host.H, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(Within(faulttest::kStartLimit, [] { return faulttest::DoubleProcesses().empty(); }))
      << faulttest::KillDoubleProcesses() << " left running";
  EXPECT_TRUE(Within(faulttest::kStartLimit, [&] { return std::filesystem::is_empty(Temp); }))
      << "a background run's file is left";
}

// What the child started and left running when it ended goes with the run.
TEST(WindowsRunner, GrandchildLeftRunningEndsWithTheRun) {
  TSvnDouble Svn;
  Svn.Scenario("when\nout before\nholder 60000\nexit 7\n");
  const TRun R = RunIn(u"svn ls", Svn.Folder());
  EXPECT_TRUE(R.Started);
  EXPECT_EQ(R.Code, 7u);
  EXPECT_EQ(R.Out.View(), "before");
  EXPECT_EQ(faulttest::KillDoubleProcesses(), 0u) << "the run returned before its job was empty";
}

// A cancel check that answers yes once the run has gone on for a while.
std::atomic<long long> gCancelAt{0};
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
bool CancelAfterAWhile() { return NowMs() >= gCancelAt; }

class TCancelCheckScope {
 public:
  explicit TCancelCheckScope(qp::TCancelCheck Check) : FOld(qp::SetCancelCheck(Check)) {}
  ~TCancelCheckScope() { qp::SetCancelCheck(FOld); }

 private:
  qp::TCancelCheck FOld;
};

// A stalled child, alone or with a grandchild, or one that writes on: the
// cancel ends them all, keeps what came before and leaves no handle.
TEST(WindowsRunner, CancelEndsAStalledRunAndAllItStarted) {
  TSvnDouble Svn;
  TCancelCheckScope Scope(CancelAfterAWhile);
  gCancelAt = 0;
  RunIn(u"svn ls", Svn.Folder());  // warm-up: what the first run opens for good is not counted
  const std::size_t Handles = runnertest::OpenHandleCount();
  const char* Scenarios[] = {
      "when\nout partial\\n\nhang\n",
      "when\nout partial\\n\nholder 60000\nsleep 60000\n",
      "when\nout partial\\n\nrepeat 100000\nsleep 5\nerr e\nend\n",
  };
  for (const char* Scenario : Scenarios) {
    Svn.Scenario(Scenario);
    gCancelAt = NowMs() + 300;
    const auto Begin = std::chrono::steady_clock::now();
    const TRun R = RunIn(u"svn ls", Svn.Folder());
    const auto Took = std::chrono::steady_clock::now() - Begin;
    EXPECT_TRUE(R.Started) << Scenario;
    EXPECT_EQ(R.Code, qp::kCancelledExitCode) << Scenario;
    EXPECT_EQ(R.Out.View(), "partial\n") << Scenario;
    EXPECT_LT(Took, 10s) << Scenario;
    // The run returns once its job is empty: nothing to wait for here.
    EXPECT_TRUE(faulttest::ChildProcesses().empty()) << Scenario;
    EXPECT_EQ(faulttest::KillDoubleProcesses(), 0u) << Scenario;
  }
  EXPECT_EQ(runnertest::OpenHandleCount(), Handles);
}

// Stand-ins for the window system and the keyboard.
std::atomic<bool> gOurs{false};
std::atomic<int> gKeyState{0};
std::atomic<int> gKeyDownAfter{0};  // readings before the key goes down; negative: never
bool StandInForeground() { return gOurs; }
std::int16_t StandInKey() {
  if (gKeyDownAfter >= 0 && gKeyDownAfter-- == 0) gKeyState = 0x8000;
  return std::int16_t(gKeyState.load());
}

class TKeyReadingsScope {
 public:
  TKeyReadingsScope() : FOld(qp::desktop::SetCancelKeyReadings({StandInForeground, StandInKey})) {}
  ~TKeyReadingsScope() { qp::desktop::SetCancelKeyReadings(FOld); }

 private:
  qp::desktop::TCancelKeyReadings FOld;
};

TEST(WindowsRunner, EscapeCancelsOnlyWhileOurWindowIsInFront) {
  TKeyReadingsScope Scope;
  struct {
    bool Ours;
    int Key;
    bool Cancels;
  } Cases[] = {
      {true, 0x8000, true},  {true, 0x8001, true},    // down now (and pressed since the last look)
      {true, 0x0001, false},                          // pressed some time before, up now
      {true, 0, false},      {false, 0x8000, false},  // another program's window in front
  };
  gKeyDownAfter = -1;
  for (const auto& C : Cases) {
    gOurs = C.Ours;
    gKeyState = C.Key;
    EXPECT_EQ(qp::desktop::CancelRequested(), C.Cancels) << C.Ours << " " << C.Key;
  }

  // Through the runner's default check: a stalled child is cancelled by the
  // key, while a key pressed for another window leaves the run alone.
  TSvnDouble Svn;
  TCancelCheckScope Default(nullptr);
  Svn.Scenario("when ls\nout partial\nhang\nwhen info\nsleep 400\nexit 3\n");
  gOurs = true;
  gKeyState = 0;
  gKeyDownAfter = 3;
  TRun R = RunIn(u"svn ls", Svn.Folder());
  EXPECT_TRUE(R.Started);
  EXPECT_EQ(R.Code, qp::kCancelledExitCode);
  EXPECT_EQ(R.Out.View(), "partial");
  gOurs = false;
  gKeyState = 0x8000;
  R = RunIn(u"svn info", Svn.Folder());
  EXPECT_EQ(R.Code, 3u);
  EXPECT_EQ(faulttest::KillDoubleProcesses(), 0u);
}

// Waits until the double has logged its Count-th call, so the run it belongs
// to is under way, at most a minute.
void RunUnderWay(const TSvnDouble& Svn, std::size_t Count) {
  Within(faulttest::kStartLimit, [&] { return Svn.Calls().size() >= Count; });
}

// A window of the test's thread standing in for the host's: it counts the
// key messages it receives once the run has returned and the host's loop
// handles its queue again.
struct TKeyProbe {
  static constexpr UINT kSentMessage = WM_APP + 1;
  static inline int EscapeDowns = 0, OtherDowns = 0, EscapeUps = 0;
  static inline int SentHandled = 0, SentDuringRun = 0;
  static inline bool Running = false;  // set by the test around a run
  HWND Window = nullptr;
  static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_KEYDOWN) ++(W == VK_ESCAPE ? EscapeDowns : OtherDowns);
    if (Message == WM_KEYUP && W == VK_ESCAPE) ++EscapeUps;
    if (Message == kSentMessage) ++(Running ? SentDuringRun : SentHandled);
    return DefWindowProcW(Window, Message, W, L);
  }
  explicit TKeyProbe(bool Visible) {
    WNDCLASSW Class = {};
    Class.lpfnWndProc = Procedure;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"QpKeyProbe";
    RegisterClassW(&Class);  // already registered by an earlier probe: fine
    // Under Wine a window needs the desktop's process, which a loaded
    // machine may have ready late: asked again until a minute has passed.
    const auto Until = std::chrono::steady_clock::now() + faulttest::kStartLimit;
    while (!(Window = CreateWindowExW(0, L"QpKeyProbe", L"probe", Visible ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : 0, 0, 0,
                                      200, 100, nullptr, nullptr, Class.hInstance, nullptr))) {
      Error = GetLastError();
      if (std::chrono::steady_clock::now() > Until) break;
      std::this_thread::sleep_for(100ms);
    }
    EscapeDowns = OtherDowns = EscapeUps = SentHandled = SentDuringRun = 0;
  }
  DWORD Error = 0;  // why the last try to make the window failed
  ~TKeyProbe() { DestroyWindow(Window); }
  // The host's message loop after the run: everything waiting is handled.
  void Pump() {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
  }
};

// A message that another thread sends to the host's window while a run
// stalls is handled only once the run has returned, by the host's own loop:
// the Esc check runs none of the host's window procedures.
TEST(WindowsRunner, AMessageSentDuringAStalledRunWaitsUntilItReturns) {
  TSvnDouble Svn;
  TCancelCheckScope Default(nullptr);
  Svn.Scenario("when info\nsleep 800\nexit 3\n");
  TKeyProbe Probe(false);
  ASSERT_NE(Probe.Window, nullptr);
  std::atomic<bool> Delivered{false};
  std::thread Sender([&] {
    std::this_thread::sleep_for(200ms);
    SendMessageW(Probe.Window, TKeyProbe::kSentMessage, 0, 0);
    Delivered = true;
  });
  TKeyProbe::Running = true;
  TRun R = RunIn(u"svn info", Svn.Folder());
  TKeyProbe::Running = false;
  EXPECT_EQ(R.Code, 3u);
  EXPECT_EQ(TKeyProbe::SentDuringRun, 0);
  EXPECT_TRUE(Within(5s, [&] {
    Probe.Pump();
    return Delivered.load();
  }));
  Sender.join();
  EXPECT_EQ(TKeyProbe::SentHandled, 1);
}

// A 20 ms tap of Esc during a stalled run cancels it, however the poll falls,
// and the host sees no Esc press afterwards; another key typed during a run
// stays for the host and cancels nothing.
TEST(WindowsRunner, AShortEscapeTapCancelsAndIsUsedUp) {
  TSvnDouble Svn;
  TCancelCheckScope Default(nullptr);
  TKeyReadingsScope Keys;  // the key state says nothing: only the queue speaks
  gOurs = true;
  gKeyState = 0;
  gKeyDownAfter = -1;
  // Stalled for a minute; a tap that is missed ends it with 5.
  Svn.Scenario("when ls\nout partial\nsleep 60000\nexit 5\nwhen info\nsleep 600\nexit 3\n");
  TKeyProbe Probe(false);
  ASSERT_NE(Probe.Window, nullptr) << "no window, error " << Probe.Error;
  for (int Tap = 0; Tap < 3; ++Tap) {
    std::thread Typist([&] {
      // Once the child runs, each tap a little later against the poll.
      RunUnderWay(Svn, Tap + 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(17 * Tap));
      PostMessageW(Probe.Window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      std::this_thread::sleep_for(20ms);
      PostMessageW(Probe.Window, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    });
    TRun R = RunIn(u"svn ls", Svn.Folder());
    Typist.join();
    EXPECT_EQ(R.Code, qp::kCancelledExitCode) << Tap;
    EXPECT_EQ(R.Out.View(), "partial");
    Probe.Pump();
    EXPECT_EQ(TKeyProbe::EscapeDowns, 0) << Tap;
  }
  EXPECT_EQ(TKeyProbe::EscapeUps, 3);

  std::thread Typist([&] {
    RunUnderWay(Svn, 4);
    PostMessageW(Probe.Window, WM_KEYDOWN, 'A', 0x001E0001);
  });
  TRun R = RunIn(u"svn info", Svn.Folder());
  Typist.join();
  EXPECT_EQ(R.Code, 3u);
  Probe.Pump();
  EXPECT_EQ(TKeyProbe::OtherDowns, 1);
  EXPECT_EQ(TKeyProbe::EscapeDowns, 0);
  EXPECT_EQ(faulttest::KillDoubleProcesses(), 0u);
}

// The same tap typed on the keyboard (the system's input, down and up 20 ms
// apart) into the host's window in front.
TEST(WindowsRunner, AShortEscapeTapOnTheKeyboardCancels) {
  TSvnDouble Svn;
  TCancelCheckScope Default(nullptr);
  Svn.Scenario("when ls\nout partial\nsleep 60000\nexit 5\n");
  TKeyProbe Probe(true);
  ASSERT_NE(Probe.Window, nullptr) << "no window, error " << Probe.Error;
  SetForegroundWindow(Probe.Window);
  SetFocus(Probe.Window);
  Probe.Pump();
  if (GetForegroundWindow() != Probe.Window) GTEST_SKIP() << "the probe window did not come to the front";
  std::thread Typist([&] {
    RunUnderWay(Svn, 1);
    INPUT Keys[1] = {};
    Keys[0].type = INPUT_KEYBOARD;
    Keys[0].ki.wVk = VK_ESCAPE;
    SendInput(1, Keys, sizeof(INPUT));
    std::this_thread::sleep_for(20ms);
    Keys[0].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, Keys, sizeof(INPUT));
  });
  TRun R = RunIn(u"svn ls", Svn.Folder());
  Typist.join();
  // Tests run side by side under one window system: another's window may
  // have taken the keyboard meanwhile.
  if (R.Code != qp::kCancelledExitCode && GetForegroundWindow() != Probe.Window)
    GTEST_SKIP() << "another window came to the front during the run";
  EXPECT_EQ(R.Code, qp::kCancelledExitCode);
  Probe.Pump();
  EXPECT_EQ(TKeyProbe::EscapeDowns, 0);
  EXPECT_EQ(faulttest::KillDoubleProcesses(), 0u);
}

}  // namespace
