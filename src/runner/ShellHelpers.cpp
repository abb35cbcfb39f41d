/*
 * Gives the runner small helpers for folder paths and the mouse pointer. The path functions return
 * new strings and leave their input as it was; the pointer functions work through the desktop
 * layer, RestoreCursor undoing ShowWaitCursor by having the window choose again.
 */
#include "runner/ShellHelpers.h"

#include "frame/Desktop.h"

#if QP_WINDOWS
#include "runner/Windows/ShellHelpers.inc"
#else
#include "runner/Unix/ShellHelpers.inc"
#endif

namespace qp {

std::size_t LastSeparatorIndex(std::u16string_view Separators, std::u16string_view Text) {
  // i stays one past the character tested, so the unsigned index cannot wrap below zero and is
  // already the 1-based result: for "a/b" with separator "/", i = 3 tests "b", i = 2 finds "/" and
  // returns 2.
  for (std::size_t i = Text.size(); i > 0; --i)
    if (Separators.find(Text[i - 1]) != std::u16string_view::npos) return i;
  return 0;
}

std::u16string WithTrailingBackslash(std::u16string_view Folder) {
  std::u16string Out(Folder);
  if (Out.empty() || Out.back() != kPathSeparator) Out.push_back(kPathSeparator);
  return Out;
}

std::u16string TempFolder() {
  std::u16string Folder = SystemTempPath();
  if (Folder.empty() || Folder.back() != kPathSeparator) Folder.push_back(kPathSeparator);
  return Folder;
}

void ShowWaitCursor() { desktop::SetCursor(desktop::LoadSystemCursor(desktop::kIdcWait)); }

void RestoreCursor() {
  desktop::TPoint Point{};
  if (!desktop::GetCursorPos(Point)) return;
  desktop::HWND Window = desktop::WindowFromPoint(Point);
  if (!Window) return;
  if (desktop::WindowThreadId(Window) != desktop::CurrentThreadId()) return;
  // The position packed as a mouse message carries it: x low, y high, 16 bits each.
  const std::intptr_t Position = static_cast<std::intptr_t>((static_cast<std::uint32_t>(Point.X) & 0xFFFFu) |
                                                            ((static_cast<std::uint32_t>(Point.Y) & 0xFFFFu) << 16));
  const std::intptr_t HitTest = desktop::SendWindowMessage(Window, desktop::kWmNcHitTest, 0, Position);
  // The hit test must come first, since its answer fills the low word; the mouse message goes in
  // the high word. A hit code of 1 with mouse move 0x200 gives 0x02000001.
  const std::intptr_t Reason = static_cast<std::intptr_t>((static_cast<std::uint32_t>(HitTest) & 0xFFFFu) |
                                                          (desktop::kWmMouseMove << 16));
  desktop::SendWindowMessage(Window, desktop::kWmSetCursor, reinterpret_cast<std::uintptr_t>(Window), Reason);
}

}  // namespace qp
