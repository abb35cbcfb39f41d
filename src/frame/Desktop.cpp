/*
 * Counts the message boxes and login prompts that are up, around the system's own calls, so that
 * ModalUiShowing can tell the rest of the module; CreateRepository, for one, then hands out no
 * repository.
 */
#include "frame/Desktop.h"

#include "frame/Boundary.h"

#if QP_WINDOWS
#include "frame/Windows/Desktop.inc"
#else
#include "frame/Unix/Desktop.inc"
#endif

namespace qp {
namespace {

int gModalUiDepth = 0;  // boxes and dialogs of the module up now (nested ones count each)

// The destructor lowers the count even when the system call throws; a copy would lower it twice
// for one rise.
struct TModalUi {
  TModalUi() { ++gModalUiDepth; }
  ~TModalUi() { --gModalUiDepth; }
  TModalUi(const TModalUi&) = delete;
  TModalUi& operator=(const TModalUi&) = delete;
};

}  // namespace

bool ModalUiShowing() noexcept { return gModalUiDepth > 0; }

namespace desktop {

int ShowMessageBox(HWND Owner, std::u16string_view Text, std::u16string_view Caption, std::uint32_t Style) {
  const TModalUi Up;
  return SystemMessageBox(Owner, Text, Caption, Style);
}

bool PromptCredentials(const TLoginQuestion& Question, WideChar* User, std::uint32_t UserChars, WideChar* Password,
                       std::uint32_t PasswordChars) {
  const TModalUi Up;
  return SystemPromptCredentials(Question, User, UserChars, Password, PasswordChars);
}

}  // namespace desktop
}  // namespace qp
