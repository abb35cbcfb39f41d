/*
 * Answers login prompts from a queue that the test fills beforehand. AnswerLoginPrompt finds the
 * live object through the static Current pointer, lets Next record the prompt and pop one answer,
 * then copies that answer into the caller's buffers. With no live object, or with a cancel, it
 * returns 0 and leaves both buffers untouched.
 */
#include "support/LoginPrompts.h"

#include "frame/HostExports.h"

namespace qptest {

TLoginPrompts* TLoginPrompts::Current = nullptr;

TLoginPrompts::TQueued TLoginPrompts::Next(TLoginPrompt Prompt) {
  Prompts.push_back(std::move(Prompt));
  if (FQueue.empty()) return {false, {}, {}};
  TQueued Answer = std::move(FQueue.front());
  FQueue.pop_front();
  return Answer;
}

namespace {

// Copies Text into a buffer of Chars units, cut to fit, zero-terminated.
void Put(const std::u16string& Text, char16_t* Buffer, std::uint32_t Chars) {
  // Chars counts the terminator too: a buffer of 4 takes at most 3 units of Text.
  const std::size_t N = Text.size() < Chars - 1 ? Text.size() : Chars - 1;
  Text.copy(Buffer, N);
  Buffer[N] = 0;
}

}  // namespace

extern "C" int AnswerLoginPrompt(const char16_t* Server, const char16_t* Realm, char16_t* User, std::uint32_t UserChars,
                                 char16_t* Password, std::uint32_t PasswordChars, std::uint32_t Flags) {
  if (!TLoginPrompts::Current) return 0;
  const TLoginPrompts::TQueued Answer = TLoginPrompts::Current->Next(
      {Server, User, Realm, (Flags & QP_CREDENTIALS_REFUSED) != 0, (Flags & QP_CREDENTIALS_USER_FIXED) != 0});
  if (!Answer.Given) return 0;
  Put(Answer.User, User, UserChars);
  Put(Answer.Password, Password, PasswordChars);
  return 1;
}

}  // namespace qptest

#if defined(_WIN32)
#include "support/Windows/LoginPrompts.inc"
#else
#include "support/Unix/LoginPrompts.inc"
#endif
