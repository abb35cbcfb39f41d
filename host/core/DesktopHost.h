// DesktopHost.h - the window system as the stand-in host shows it to the
// module.
//
// On POSIX the host itself provides the services (exported as "Desktop.*"):
// a message box is recorded and handed to the presenter; the pointer is a
// value that the pane "window" resets when asked, as a real window does on
// WM_SETCURSOR; the desktop's item list is a fixed marker. On Windows the
// module calls the real functions; the host catches each message box with a
// hook on its thread, reports it to the presenter and presses OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/VantelIntf.h"
#include "host/core/Login.h"

namespace qp::host::desktop {

struct TShownBox {
  void* Owner = nullptr;
  std::u16string Caption;
  std::u16string Text;
  std::uint32_t Style = 0;
};

// Where boxes and pointer changes go. Set while a session runs.
struct TDesktopHandlers {
  std::function<int(const TShownBox&)> ShowBox;  // answers the button (IDOK = 1)
  std::function<void(bool Busy)> BusyChanged;
  // A login (texts in UTF-8); false: cancelled.
  TAskLogin Login;
};

// Starts and ends the host's use of the window system on the calling thread
// (the host thread): handlers installed, the message-box hook set.
void Begin(TDesktopHandlers Handlers);
void End();

// Every box shown since Begin, in order.
const std::vector<TShownBox>& ShownBoxes();

// The host's main window (a marker on POSIX).
void* MainWindow();
bool CursorBusy();

// True for the item list that names the shell's desktop folder.
bool IsDesktopItemIdList(PItemIdList List);
// Gives back an item list that a path handed to the host.
void ReleaseItemIdList(PItemIdList List);

}  // namespace qp::host::desktop
