// LoginPrompts.h - answers the module's login prompts from a test: each
// prompt takes the next queued answer (a name and password, or a cancel);
// with none queued it counts as cancelled. Every prompt is recorded.
//
// POSIX: the module asks the host entry Desktop.PromptCredentialsW; a test
// program's export table points it at AnswerLoginPrompt. Windows: the module
// shows the system's credential dialog; while a TLoginPrompts exists, a CBT
// hook on this thread fills in the dialog's fields and presses its button.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qptest {

struct TLoginPrompt {
  std::u16string Server;  // POSIX: as the module passed it; Windows: the dialog's caption and message texts
  std::u16string Offered;  // the user name the prompt started with
  std::u16string Realm;    // POSIX: as the module passed it
  bool Refused = false;    // POSIX: the module said the answer before was refused
  bool UserFixed = false;  // POSIX: the module said the URL names the user
};

class TLoginPrompts {
 public:
  TLoginPrompts();
  ~TLoginPrompts();
  TLoginPrompts(const TLoginPrompts&) = delete;
  TLoginPrompts& operator=(const TLoginPrompts&) = delete;

  void Answer(std::u16string User, std::u16string Password) { FQueue.push_back({true, std::move(User), std::move(Password)}); }
  void Cancel() { FQueue.push_back({false, {}, {}}); }

  std::vector<TLoginPrompt> Prompts;

  // The one that exists, for the answering code.
  static TLoginPrompts* Current;

  struct TQueued {
    bool Given;
    std::u16string User, Password;
  };
  // Records a prompt and takes the next answer (a cancel when none is left).
  TQueued Next(TLoginPrompt Prompt);

 private:
  std::deque<TQueued> FQueue;
  void* FHook = nullptr;  // Windows: the CBT hook; removed by the destructor
};

// The host entry Desktop.PromptCredentialsW, for POSIX test programs' export
// tables (HostExports.h gives the contract).
extern "C" int AnswerLoginPrompt(const char16_t* Server, const char16_t* Realm, char16_t* User, std::uint32_t UserChars,
                                 char16_t* Password, std::uint32_t PasswordChars, std::uint32_t Flags);

}  // namespace qptest
