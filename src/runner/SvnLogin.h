// SvnLogin.h - svn runs against servers that want a login.
//
// svn cannot ask for a password itself here (no terminal, standard input
// closed), so a run refused for want of credentials is made again: the user is
// asked for a name and password for the URL's server (desktop layer), and the
// same command runs with "--username USER --password-from-stdin" and the
// password as its standard input. The password is never put on a command line
// or in the environment, and the module writes it nowhere.
//
// An answer that the server took is held in memory for that server until the
// module unloads (ForgetLogins) or a newer answer is taken, and later runs to
// that server use it straight away. A refused answer is asked again, at most
// kMaxLoginPrompts times in a row. A cancelled prompt, or the last refusal,
// ends the operation as a failure, and the server is not asked for again
// during the same login scope; later runs of the scope still try the answer
// given last. A cancelled run never asks.
//
// Single-threaded, like every call into the module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/AnsiString.h"

namespace qp {

constexpr int kMaxLoginPrompts = 3;

// The runs of one host call. While a scope lives, a server whose prompt was
// cancelled is not asked for again; a repository's construction (probe and
// listing) is one scope. Scopes nest: the outermost one counts. A run outside
// any scope is a scope of its own.
class TLoginScope {
 public:
  TLoginScope();
  ~TLoginScope();  // the outermost one wipes the answers given during it
  TLoginScope(const TLoginScope&) = delete;
  TLoginScope& operator=(const TLoginScope&) = delete;

 private:
  bool FOutermost;
};

// Whether a run whose held login is refused asks. A probe asks only when
// nothing is held: svnserve refuses a login that it took, with the same
// error, for a path closed to that user, and a parent closed to the user is
// what the probe is there to find out.
enum class TLoginAsk { Always, UnlessHeldRefused };

// One try of an operation: runs its command line with LoginArguments appended
// (empty, or the login options with a leading blank) and Input as standard
// input. Answers whether the child started; sets ErrorOutput and ExitCode as
// RunProcess does.
using TLoginTry = std::function<bool(std::u16string_view LoginArguments, std::string_view Input,
                                     AnsiString& ErrorOutput, std::uint32_t& ExitCode)>;

// Runs Try for the server of Url, with the login held for it if any, and
// again after each prompt while the server refuses. A Url that names no
// server (ServerOfUrl) runs once, as it is. Answers whether the last try
// started; ErrorOutput and ExitCode hold the last started try's.
bool RunWithLogin(std::u16string_view Url, const TLoginTry& Try, AnsiString& ErrorOutput, std::uint32_t& ExitCode,
                  TLoginAsk Ask = TLoginAsk::Always);

// RunProcess of CommandLine in WorkingFolder with empty input, through
// RunWithLogin. Output, ErrorOutput and ExitCode are the last started try's.
bool RunProcessWithLogin(std::u16string_view Url, std::u16string_view CommandLine, std::u16string_view WorkingFolder,
                         AnsiString& Output, AnsiString& ErrorOutput, std::uint32_t& ExitCode,
                         TLoginAsk Ask = TLoginAsk::Always);

// For a run that must never ask (a background run): calls Use with the login
// options (empty, or with a leading blank) and the standard input of the
// login held for Url's server, or with empty texts when none is held. The
// input lasts for the call.
void UseHeldLogin(std::u16string_view Url,
                  const std::function<void(std::u16string_view LoginArguments, std::string_view Input)>& Use);

// Wipes every held password and forgets every held login (module unload).
void ForgetLogins();
// Wipes every password held, and those of the operation under way, where
// they lie, and frees nothing: for the end of the process, when the heap
// the blocks came from may be gone.
void WipeHeldLogins();

}  // namespace qp
