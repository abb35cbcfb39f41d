// HostExports.h - how a host program publishes its entry points on systems
// whose symbol names cannot carry the host's names ("Vantel@GetApplication":
// an "@" in an ELF symbol reads as a symbol version).
//
// The host defines one exported C symbol, kHostExportTableSymbol, holding an
// array of name/address pairs that ends with a null name. The module finds the
// array in the program's global symbol scope and searches it by exact name.
#pragma once

#include <cstring>

namespace qp {

struct THostExport {
  const char* Name;
  void* Entry;
};

// A function's address as a table entry (a function pointer does not convert
// to void* implicitly).
template <class F>
void* ExportAddress(F Fn) {
  static_assert(sizeof(F) == sizeof(void*), "a plain function pointer");
  void* P;
  std::memcpy(&P, &Fn, sizeof P);
  return P;
}

}  // namespace qp

#define QP_HOST_EXPORT_TABLE VantelHostExportTable
#define QP_HOST_EXPORT_TABLE_NAME "VantelHostExportTable"

// The names of the window-system services that a host provides on systems
// without them (Desktop.h). Signatures follow the Windows functions.
#define QP_DESKTOP_MESSAGEBOXW "Desktop.MessageBoxW"
#define QP_DESKTOP_GETACTIVEWINDOW "Desktop.GetActiveWindow"
#define QP_DESKTOP_LOADCURSORW "Desktop.LoadCursorW"
#define QP_DESKTOP_SETCURSOR "Desktop.SetCursor"
#define QP_DESKTOP_GETCURSORPOS "Desktop.GetCursorPos"
#define QP_DESKTOP_WINDOWFROMPOINT "Desktop.WindowFromPoint"
#define QP_DESKTOP_GETWINDOWTHREADPROCESSID "Desktop.GetWindowThreadProcessId"
#define QP_DESKTOP_GETCURRENTTHREADID "Desktop.GetCurrentThreadId"
#define QP_DESKTOP_SENDMESSAGEW "Desktop.SendMessageW"
#define QP_DESKTOP_SHGETSPECIALFOLDERLOCATION "Desktop.SHGetSpecialFolderLocation"

// Polled by the module while an svn child runs: int CancelRequested(void),
// non-zero once the user asked to stop the operation under way (the host
// clears it when its next operation starts).
#define QP_DESKTOP_CANCELREQUESTED "Desktop.CancelRequested"

// Asks the user for a login: int PromptCredentialsW(const WideChar* Server,
// const WideChar* Realm, WideChar* User, uint32_t UserChars, WideChar* Password,
// uint32_t PasswordChars, uint32_t Flags). Server is "scheme://host:port";
// Realm is the realm as the server names it, empty when unknown. User holds
// on entry the name to offer (zero-terminated, possibly empty); both buffers
// belong to the module and receive zero-terminated answers of at most
// Chars - 1 units. Flags: QP_CREDENTIALS_REFUSED, the server refused the
// answer given before; QP_CREDENTIALS_USER_FIXED, the URL names the user, so
// only the password is asked. Answers 1 when the user gave a login, 0 when
// the prompt was cancelled or nobody can answer.
#define QP_DESKTOP_PROMPTCREDENTIALSW "Desktop.PromptCredentialsW"
#define QP_CREDENTIALS_MAX_USER_CHARS 514      // as the system dialog's user name
#define QP_CREDENTIALS_MAX_PASSWORD_CHARS 257  // and password limits, with the zero
#define QP_CREDENTIALS_REFUSED 0x1u
#define QP_CREDENTIALS_USER_FIXED 0x2u
