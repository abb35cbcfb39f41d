// SvnLogin.h - svn runs against servers that want a login.
//
// svn cannot ask for a password itself here (no terminal, standard input
// closed), so a run refused for want of credentials is made again: the user is
// asked for a name and password for the URL's server and realm (desktop
// layer), and the same command runs with "--username USER
// --password-from-stdin --no-auth-cache" and the password as its standard
// input. The password is never put on a command line or in the environment,
// svn is told to store nothing of it, and the module writes it nowhere.
//
// An answer is held in memory until the module unloads (ForgetLogins) once
// svn exited 0 with it, for the place where it did (SvnPlace.h): it serves
// there and below, never above, never at a place known to be of another
// realm (NoteRealm), and over http and https only at a place known to answer
// at its own URL (ReachedUrl.h). A run elsewhere goes without it and asks
// when refused, so two repositories of one server with logins of their own
// each ask once, and a login typed for one realm never replaces another's.
// A user name in the URL ("svn://dave@host/") is the one used and offered,
// and only a login of that name serves its runs.
//
// A refused answer is asked again, at most kMaxLoginPrompts times in a row,
// the prompt saying that the one before was refused; a password holding a
// line break is refused at the prompt (svn would read its first line only). A
// cancelled prompt, or the last refusal, ends the operation as a failure, and
// the server is not asked for again during the same login scope; later runs
// of the scope still try the answer given last. A cancelled run never asks.
//
// Runs to a server whose certificate the user accepted for this session carry
// the session's trust (SvnCertificate.h); one that shows another certificate
// than the one pinned has the user asked about the new one, once per scope:
// after a rejection the scope's later runs fail without asking.
//
// Before the first prompt the client is asked whether it takes
// --password-from-stdin (SvnVersion.h); one too old gets no prompt, and the
// operation's failure says so (FailureScope.h).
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
// Never: runs nobody sees (work the user did not ask for) use a login held
// for the URL and never prompt.
enum class TLoginAsk { Always, UnlessHeldRefused, Never };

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

// For a run that must never ask (a background run) to all of Urls: calls
// Use with the options (empty, or with a leading blank) and the standard
// input that it takes without asking: the certificate trusted for the
// server, and the login held for the first URL when it serves every URL and
// each is known to answer at its own URL. When a login is held for the
// first URL but may not go with the run, Use is not called: the run would
// only be refused. The input lasts for the call.
void UseHeldLogin(const std::vector<std::u16string>& Urls,
                  const std::function<void(std::u16string_view LoginArguments, std::string_view Input)>& Use);

// Whether a run to Url would go with a login of the user's: the answer given
// last during this operation or one held, that serves Url.
bool HoldsLoginFor(std::u16string_view Url);

// Whether a run to Url with Ask, refused for want of a login, would ask the
// user (for a run that could not ask and is made again only where asking is
// what it missed). Over http and https it asks where Url leads first, when
// not known, as such a run would.
bool WouldAskForLogin(std::u16string_view Url, TLoginAsk Ask);

// svn named Realm (without its "<URL> " prefix) for the place of Url and
// offered OfferedUser for it (the name it has cached, else the system's user
// name; empty when it asked for one). Prompts for runs at or below it name
// the realm and offer the name; a held login of another realm never serves
// there.
void NoteRealm(std::u16string_view Url, std::u16string_view Realm, std::u16string_view OfferedUser);

// The user rejected the certificate of Server ("scheme://host:port") during
// the login scope under way: its later runs ask neither about a certificate
// nor for a login there, and fail as svn fails. Nothing outside a scope.
void StopAskingDuringOperation(std::u16string_view Server);
// Whether the scope under way stopped asking about Server (a certificate
// rejected, a prompt cancelled).
bool AskingStoppedDuringOperation(std::u16string_view Server);

// Wipes every held password and forgets every held login and realm (module
// unload).
void ForgetLogins();

}  // namespace qp
