// FailureTexts.h - why an operation failed, as the user is told: the causes
// the module tells apart and the Japanese sentence that explains each.
#pragma once

#include <string>
#include <string_view>

namespace qp {

enum class TFailureCause {
  Unknown,        // svn failed for a reason not told apart below
  SvnMissing,     // no svn program file was found
  CannotStart,    // the svn found could not be started (the system's reason follows)
  SvnTooOld,      // the svn found lacks what the operation needs
  CannotConnect,  // the server could not be reached
  TunnelFailed,   // ssh (svn+ssh://) could not connect or log in, and could not ask here
  LoginFailed,    // the server refused the login, or the login was cancelled
  NoSuchPath,     // the path does not exist (moved or deleted)
  AccessDenied,   // the server does not let this user read the path
  Certificate,    // the server's certificate was not accepted
  CannotWrite,    // the copy could not be written into the folder
  NotAFolder,     // the URL opened as a folder names a file
  BadName,        // the entry's name cannot be a file's name in the folder
  TooLarge,       // the folder holds more entries than the host can show
};

// The sentence for Cause: what happened and what the user can do.
std::u16string_view FailureSentence(TFailureCause Cause);

// The caption of the box that explains a failure.
constexpr std::u16string_view kFailureCaption = u"Quillpost";

// The box's text: the sentence, then Details (svn's own lines, read as svn
// writes them: ChildTextToWide; line ends as CR LF) after a blank line when
// there are any.
std::u16string FailureText(TFailureCause Cause, std::string_view Details);

}  // namespace qp
