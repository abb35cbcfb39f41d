// The system's login dialog, as the module shows it on Windows, answered by
// the host's hook with the presenter's login (a virtual display shows it).
#include <gtest/gtest.h>

// The project's headers first: they define names the system's headers make macros of.
#include "host/core/DesktopHost.h"

#include <windows.h>
#include <wincred.h>

#include <string>

namespace {

namespace hd = qp::host::desktop;

TEST(LoginDialog, TheHookTypesThePresentersLoginAndPressesOkOrCancel) {
  // The module's message names the server, and the realm on a line of its
  // own when the server named one: the presenter is told the realm.
  struct {
    bool Gives;
    DWORD Result;
    const wchar_t* User;
    const wchar_t* Password;
    const char16_t* Message;
    const char* Asked;
  } Cases[] = {
      {true, NO_ERROR, L"taro", L"s3cret pw", nullptr, "svn://127.0.0.1:3690 alice "},
      {false, ERROR_CANCELLED, nullptr, nullptr, nullptr, "svn://127.0.0.1:3690 alice "},
      {true, NO_ERROR, L"taro", L"s3cret pw", u"サーバー svn://127.0.0.1:3690 にログインします。\nレルム: 開発 Alpha",
       "svn://127.0.0.1:3690 alice 開発 Alpha"},
      {false, ERROR_CANCELLED, nullptr, nullptr, u"サーバー svn://127.0.0.1:3690 にログインします。",
       "svn://127.0.0.1:3690 alice "},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Asked;
    hd::Begin({nullptr, nullptr, [&](const qp::host::TLoginQuestion& Question, qp::host::TLogin& Answer) {
                 Asked.push_back(Question.Server + " " + Question.User + " " + Question.Realm);
                 if (!C.Gives) return false;
                 Answer.User = "taro";
                 Answer.Password.Assign("s3cret pw");
                 return true;
               }});
    wchar_t User[CREDUI_MAX_USERNAME_LENGTH + 1] = L"alice";
    wchar_t Password[CREDUI_MAX_PASSWORD_LENGTH + 1] = L"";
    BOOL Save = FALSE;
    // As the module asks; the dialog names the target.
    CREDUI_INFOW Info{sizeof Info, nullptr, reinterpret_cast<PCWSTR>(C.Message), nullptr, nullptr};
    DWORD Result = ::CredUIPromptForCredentialsW(
        &Info, L"svn://127.0.0.1:3690", nullptr, 0, User, CREDUI_MAX_USERNAME_LENGTH + 1, Password,
        CREDUI_MAX_PASSWORD_LENGTH + 1, &Save,
        CREDUI_FLAGS_GENERIC_CREDENTIALS | CREDUI_FLAGS_DO_NOT_PERSIST | CREDUI_FLAGS_ALWAYS_SHOW_UI);
    hd::End();
    EXPECT_EQ(Result, C.Result);
    if (C.Gives) {
      // Wine's dialog gives a name without a domain as TARGET\NAME (the
      // module parses it); either form carries the typed name.
      std::wstring Given = User, Typed = C.User;
      EXPECT_TRUE(Given == Typed || Given == L"svn://127.0.0.1:3690\\" + Typed) << Given.size();
      EXPECT_STREQ(Password, C.Password);
    }
    EXPECT_EQ(Asked, std::vector<std::string>{C.Asked});
  }
}

}  // namespace
