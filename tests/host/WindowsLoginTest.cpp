// The system's login dialog, as the module shows it on Windows, answered by
// the host's hook with the presenter's login, and a question box answered with
// the presenter's button (a virtual display shows them).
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
    const wchar_t* Message;  // as the module words it; null: none
    bool Refused;            // shown in the incorrect-password state
    const char* Asked;
  } Cases[] = {
      {true, NO_ERROR, L"taro", L"s3cret pw", nullptr, false, "svn://127.0.0.1:3690 alice  fresh"},
      {false, ERROR_CANCELLED, nullptr, nullptr, nullptr, false, "svn://127.0.0.1:3690 alice  fresh"},
      {true, NO_ERROR, L"taro", L"s3cret pw",
       L"サーバー svn://127.0.0.1:3690 にログインします。\nレルム: <svn://127.0.0.1:3690> 開発 repo", true,
       "svn://127.0.0.1:3690 alice <svn://127.0.0.1:3690> 開発 repo refused"},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Asked;
    hd::Begin({nullptr, nullptr, [&](const qp::host::TLoginQuestion& Question, qp::host::TLogin& Answer) {
                 Asked.push_back(Question.Server + " " + Question.User + " " + Question.Realm +
                                 (Question.Refused ? " refused" : " fresh"));
                 if (!C.Gives) return false;
                 Answer.User = "taro";
                 Answer.Password.Assign("s3cret pw");
                 return true;
               }});
    wchar_t User[CREDUI_MAX_USERNAME_LENGTH + 1] = L"alice";
    wchar_t Password[CREDUI_MAX_PASSWORD_LENGTH + 1] = L"";
    BOOL Save = FALSE;
    // As the module asks: the dialog names the target, the message the realm.
    CREDUI_INFOW Info{sizeof Info, nullptr, C.Message, nullptr, nullptr};
    DWORD Result = ::CredUIPromptForCredentialsW(
        &Info, L"svn://127.0.0.1:3690", nullptr, C.Refused ? ERROR_LOGON_FAILURE : 0, User,
        CREDUI_MAX_USERNAME_LENGTH + 1, Password, CREDUI_MAX_PASSWORD_LENGTH + 1, &Save,
        CREDUI_FLAGS_GENERIC_CREDENTIALS | CREDUI_FLAGS_DO_NOT_PERSIST | CREDUI_FLAGS_ALWAYS_SHOW_UI |
            (C.Refused ? CREDUI_FLAGS_INCORRECT_PASSWORD : 0));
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

// The box's buttons are read from their style at activation, so a question
// box takes the presenter's answer and reports its buttons and default one.
TEST(QuestionBox, TheHookPressesThePresentersButton) {
  struct {
    UINT Buttons;
    int Answer;
  } Cases[] = {{MB_YESNOCANCEL | MB_DEFBUTTON3, IDYES},
               {MB_YESNOCANCEL, IDNO},
               {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
               {MB_YESNO | MB_DEFBUTTON2, IDNO},
               {MB_OKCANCEL, IDCANCEL},
               {MB_OK, IDOK}};
  for (const auto& C : Cases) {
    std::vector<std::uint32_t> Styles;
    hd::Begin({[&](const hd::TShownBox& Box) {
                 Styles.push_back(Box.Style);
                 return C.Answer;
               },
               nullptr, nullptr});
    const int Pressed = ::MessageBoxW(nullptr, L"この証明書を信頼しますか?", L"question", C.Buttons | MB_ICONQUESTION);
    hd::End();
    EXPECT_EQ(Pressed, C.Answer) << C.Buttons;
    EXPECT_EQ(Styles, std::vector<std::uint32_t>{C.Buttons | MB_ICONQUESTION}) << C.Buttons;
  }
}

}  // namespace
