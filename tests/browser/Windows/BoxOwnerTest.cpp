// Windows: a box raised while another program's window is active (the host
// thread's active window is then null) is owned by the host's window all the
// same, so the host stays disabled behind it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "BrowserTestSupport.h"
#include "frame/WideString.h"
#include "support/MessageBoxes.h"
#include "support/SvnDouble.h"

// After the project's headers, whose names the system's macros would hide.
#include <windows.h>

namespace qp {
namespace {

namespace fs = std::filesystem;

void PumpFor(DWORD Ms) {
  const ULONGLONG Until = ::GetTickCount64() + Ms;
  MSG Message;
  while (::GetTickCount64() < Until) {
    while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&Message);
    ::Sleep(10);
  }
}

TEST(BoxOwner, ABoxRaisedWhileAnotherWindowIsActiveIsOwnedByTheHost) {
  qptest::TSvnDouble Svn;
  Svn.Scenario("when cat\nout data\nwhen\n");
  TRef<IRepository> Repo = test::OpenRepositoryUtf8("svn://server/repo");

  HWND Host = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(Host, nullptr);
  // A window of another thread takes the foreground, as another program's
  // would after the user switched to it.
  std::atomic<int> Stage{0};
  std::thread Other([&] {
    HWND Window = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(Window);
    ::SetActiveWindow(Window);
    Stage = 1;
    while (Stage != 2) PumpFor(20);
    ::DestroyWindow(Window);
  });
  while (Stage != 1) ::Sleep(10);
  PumpFor(200);
  EXPECT_EQ(::GetActiveWindow(), nullptr);  // the premise: the host is not active

  qptest::ClearBoxes();
  const TFileItem Item = test::ItemNamed(u"a.txt");
  Repo->CopyFileTo(&Item, WideString(fs::u8path(Svn.PathIn("missing")).u16string()).Get());
  Stage = 2;
  Other.join();
  ASSERT_EQ(qptest::RecordedBoxes().size(), 1u);
  EXPECT_EQ(qptest::RecordedBoxes()[0].Owner, static_cast<void*>(Host));
  ::DestroyWindow(Host);
}

}  // namespace
}  // namespace qp
