// The busy pointer and its restoring, through a stand-in desktop that the
// test program exports the way a host does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/Desktop.h"
#include "frame/HostExports.h"
#include "runner/ShellHelpers.h"

namespace {

// One message as SendMessageW received it. Tests compare the packed parameters as well as the
// order of sending.
struct TSent {
  void* Window;
  std::uint32_t Message;
  std::uintptr_t WParam;
  std::intptr_t LParam;
};

struct TDesktop {
  bool HasPosition = true;
  qp::desktop::TPoint Position{0, 0};
  void* Window = nullptr;
  std::uint32_t WindowThread = 0;
  std::uint32_t OwnThread = 7;
  std::intptr_t HitTest = 1;  // HTCLIENT
  std::vector<TSent> Sent;
  std::intptr_t LoadedId = 0;
  void* CursorSet = nullptr;
} gDesk;

// Only the addresses count: they serve as distinct, non-null handles.
char gWaitCursor, gWindowA;

void* LoadCursorW(void* Module, std::intptr_t Id) {
  // A null module asks for one of the system's own pointers. Any other module is recorded as -1,
  // so the test's check of the id fails even if the number was right.
  gDesk.LoadedId = Module ? -1 : Id;
  return &gWaitCursor;
}
void* SetCursor(void* Cursor) {
  gDesk.CursorSet = Cursor;
  return nullptr;
}
int GetCursorPos(qp::desktop::TPoint* P) {
  if (!gDesk.HasPosition) return 0;
  *P = gDesk.Position;
  return 1;
}
void* WindowFromPoint(qp::desktop::TPoint) { return gDesk.Window; }
std::uint32_t GetWindowThreadProcessId(void*, std::uint32_t*) { return gDesk.WindowThread; }
std::uint32_t GetCurrentThreadId() { return gDesk.OwnThread; }
std::intptr_t SendMessageW(void* W, std::uint32_t M, std::uintptr_t WP, std::intptr_t LP) {
  gDesk.Sent.push_back({W, M, WP, LP});
  // The message is recorded before this answer, so Sent keeps the order of the calls. Only the hit
  // test has a meaningful result.
  return M == qp::desktop::kWmNcHitTest ? gDesk.HitTest : 0;
}

}  // namespace

// extern: a const array would otherwise have internal linkage and stay hidden.
extern "C" const qp::THostExport QP_HOST_EXPORT_TABLE[] = {
    {QP_DESKTOP_LOADCURSORW, qp::ExportAddress(&LoadCursorW)},
    {QP_DESKTOP_SETCURSOR, qp::ExportAddress(&SetCursor)},
    {QP_DESKTOP_GETCURSORPOS, qp::ExportAddress(&GetCursorPos)},
    {QP_DESKTOP_WINDOWFROMPOINT, qp::ExportAddress(&WindowFromPoint)},
    {QP_DESKTOP_GETWINDOWTHREADPROCESSID, qp::ExportAddress(&GetWindowThreadProcessId)},
    {QP_DESKTOP_GETCURRENTTHREADID, qp::ExportAddress(&GetCurrentThreadId)},
    {QP_DESKTOP_SENDMESSAGEW, qp::ExportAddress(&SendMessageW)},
    {nullptr, nullptr},
};

namespace {

TEST(ShowWaitCursor, SetsTheSystemBusyPointer) {
  gDesk = TDesktop{};
  qp::ShowWaitCursor();
  EXPECT_EQ(gDesk.LoadedId, 32514);
  EXPECT_EQ(gDesk.CursorSet, &gWaitCursor);
  EXPECT_TRUE(gDesk.Sent.empty());
}

TEST(RestoreCursor, SendsNothingUnlessTheWindowIsTheCallersOwn) {
  // Each case spoils one condition and leaves the others fitting. In the first, window and thread
  // 7 are both right, so only the missing position can explain the silence.
  struct {
    const char* What;
    bool HasPosition;
    void* Window;
    std::uint32_t WindowThread;
  } Cases[] = {
      {"no pointer position", false, &gWindowA, 7},
      {"no window under the pointer", true, nullptr, 7},
      {"a window of another thread", true, &gWindowA, 8},
      {"a window of another program", true, &gWindowA, 0},
  };
  for (const auto& C : Cases) {
    gDesk = TDesktop{};
    gDesk.HasPosition = C.HasPosition;
    gDesk.Window = C.Window;
    gDesk.WindowThread = C.WindowThread;
    qp::RestoreCursor();
    // Not even the hit test may be sent, since SendMessageW to a window of another thread waits
    // until that thread handles it.
    EXPECT_TRUE(gDesk.Sent.empty()) << C.What;
  }
}

TEST(RestoreCursor, AsksTheOwnWindowToSetItsPointerAsAfterAMouseMove) {
  struct {
    qp::desktop::TPoint Position;
    std::intptr_t HitTest;
    // Both values hold two 16-bit halves. Position {100, 200} packs x low and y high: 100 + 200 *
    // 65536 = 13107300. Reason has the hit-test answer low and the mouse-move message 0x200 high,
    // so answer 1 gives 0x02000001. The masking matters for negatives: -5 must become 0xFFFB, or
    // its sign bits would overwrite y.
    std::intptr_t PackedPosition, Reason;
  } Cases[] = {
      {{100, 200}, 1, 100 | (200 << 16), 1 | (0x200 << 16)},
      // A screen left of the main one: x is negative, packed as 16 bits.
      {{-5, 300}, 12, 0xFFFB | (300 << 16), 12 | (0x200 << 16)},
      // A negative hit-test code (HTERROR) keeps only its low 16 bits.
      {{0, 0}, -2, 0, 0xFFFE | (0x200 << 16)},
  };
  for (const auto& C : Cases) {
    gDesk = TDesktop{};
    gDesk.Position = C.Position;
    gDesk.Window = &gWindowA;
    gDesk.WindowThread = gDesk.OwnThread;
    // The answer to the first message, which has to come back in the low half of the second one's
    // LParam.
    gDesk.HitTest = C.HitTest;
    qp::RestoreCursor();
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(gDesk.Sent.size(), 2u);
    EXPECT_EQ(gDesk.Sent[0].Window, &gWindowA);
    EXPECT_EQ(gDesk.Sent[0].Message, qp::desktop::kWmNcHitTest);
    EXPECT_EQ(gDesk.Sent[0].WParam, 0u);
    EXPECT_EQ(gDesk.Sent[0].LParam, C.PackedPosition);
    EXPECT_EQ(gDesk.Sent[1].Window, &gWindowA);
    EXPECT_EQ(gDesk.Sent[1].Message, qp::desktop::kWmSetCursor);
    EXPECT_EQ(gDesk.Sent[1].WParam, reinterpret_cast<std::uintptr_t>(&gWindowA));
    EXPECT_EQ(gDesk.Sent[1].LParam, C.Reason);
  }
}

}  // namespace
