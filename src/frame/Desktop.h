// Desktop.h - the window-system services that the module uses: message boxes,
// the active window, the mouse pointer, the window under it, the shell's item
// list of the desktop, and the login prompt.
//
// On Windows these are the system's own functions. Elsewhere the host program
// provides them (HostExports.h names them); when a host provides none, message
// boxes answer at once without showing anything and the pointer functions do
// nothing, so the module still runs.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/VantelIntf.h"

namespace qp::desktop {

using HWND = void*;
using HCURSOR = void*;

struct TPoint {
  std::int32_t X;
  std::int32_t Y;
};

constexpr std::uint32_t kOk = 0x0;               // MB_OK
constexpr std::uint32_t kIconError = 0x10;       // MB_ICONHAND
constexpr std::uint32_t kIconQuestion = 0x20;    // MB_ICONQUESTION
constexpr std::uint32_t kIconWarning = 0x30;     // MB_ICONWARNING
constexpr std::uint32_t kIconInformation = 0x40; // MB_ICONINFORMATION
constexpr std::uint32_t kYesNoCancel = 0x3;      // MB_YESNOCANCEL
constexpr std::uint32_t kDefaultButton3 = 0x200; // MB_DEFBUTTON3
constexpr int kIdCancel = 2;                     // IDCANCEL
constexpr int kIdYes = 6;                        // IDYES
constexpr int kIdNo = 7;                         // IDNO
constexpr std::int32_t kIdcWait = 32514;         // IDC_WAIT
constexpr std::uint32_t kWmSetCursor = 0x0020;
constexpr std::uint32_t kWmNcHitTest = 0x0084;
constexpr std::uint32_t kWmMouseMove = 0x0200;

// Shows a box and waits until it is closed; the answer (IDOK = 1), or 0 when
// no box could be shown. Without an owner the box is modal to every window
// of the calling thread (Windows: MB_TASKMODAL).
int ShowMessageBox(HWND Owner, std::u16string_view Text, std::u16string_view Caption, std::uint32_t Style);
// The owner for the module's boxes and dialogs: the calling thread's active
// window, or, when another program is in front, the thread's own top-level
// window (the host's main window); null when the thread has none.
HWND ActiveWindow();

HCURSOR LoadSystemCursor(std::int32_t Id);
void SetCursor(HCURSOR Cursor);
bool GetCursorPos(TPoint& Point);
HWND WindowFromPoint(TPoint Point);
std::uint32_t WindowThreadId(HWND Window);
std::uint32_t CurrentThreadId();
std::intptr_t SendWindowMessage(HWND Window, std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam);

// The shell's item identifier list of the desktop folder, allocated by the
// shell; its owner is whoever receives it (the module never frees it).
PItemIdList DesktopItemIdList();

// True once the user asked to stop the operation under way (Windows: an Esc
// press typed into one of the calling thread's windows, taken out of its
// queue, or the Esc key held while one of this process's windows is in the
// foreground; elsewhere the host's answer). The runner polls it while a child
// runs.
bool CancelRequested();

// Asks the user for a login for Server ("scheme://host:port") and Realm (as
// the server names it; empty when unknown). User holds on entry the name to
// offer (zero-terminated, possibly empty); User and Password are the caller's
// buffers of UserChars and PasswordChars units (at most
// QP_CREDENTIALS_MAX_*_CHARS, HostExports.h) and receive zero-terminated
// answers. Again says that the previous answer for this server was refused;
// UserFixed that the offered name is the one to use (the URL names it).
// True when the user gave a login; false when the prompt was cancelled or
// nobody can answer. Nothing is kept here: the caller wipes both buffers.
struct TLoginQuestion {
  std::u16string_view Server;
  std::u16string_view Realm;
  bool Again = false;
  bool UserFixed = false;
};
bool PromptCredentials(const TLoginQuestion& Question, WideChar* User, std::uint32_t UserChars, WideChar* Password,
                       std::uint32_t PasswordChars);

// Each system's code below the two calls above (Desktop.cpp counts the
// boxes that are up around them, ModalUiShowing in Boundary.h).
int SystemMessageBox(HWND Owner, std::u16string_view Text, std::u16string_view Caption, std::uint32_t Style);
bool SystemPromptCredentials(const TLoginQuestion& Question, WideChar* User, std::uint32_t UserChars,
                             WideChar* Password, std::uint32_t PasswordChars);

}  // namespace qp::desktop
