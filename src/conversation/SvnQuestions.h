// SvnQuestions.h - what svn asked when it was run with --force-interactive
// and nothing to answer with: the realm whose login it wanted and the name it
// offered, or the server certificate it could not verify.
//
// svn writes its questions on standard error, in the user's language; they
// are read by their shape (the realm in angle brackets, the quoted name, the
// " - " lines of a certificate) and, for a certificate's failures, by svn's
// own sentences in English and Japanese.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qp {

struct TCertificateQuestion {
  std::string Server;  // the URL svn names, "https://host:port"
  std::string Hostname, Validity, Issuer, Fingerprint;
  // svn's names for what failed, as --trust-server-cert-failures takes them:
  // unknown-ca, cn-mismatch, expired, not-yet-valid, other.
  std::vector<std::string> Failures;
};

struct TSvnQuestions {
  bool LoginAsked = false;
  std::string Realm;        // the realm's name, without svn's "<URL> " before it
  std::string OfferedUser;  // the name svn offered for it, empty when it asked for one
  bool CertificateAsked = false;
  TCertificateQuestion Certificate;
};

// Reads svn's standard error (ANSI bytes as received).
TSvnQuestions ReadSvnQuestions(std::string_view ErrorOutput);

// The failures that an "E230001" error line names (svn writes them in
// English), for runs that could not ask.
std::vector<std::string> FailuresOfVerifyError(std::string_view ErrorOutput);

// The end of a line that svn reads on its standard input (an answer to one
// of its questions, a password for --password-from-stdin): CR LF for svn.exe
// on Windows, which would keep a lone LF as part of the line; LF on POSIX.
std::string_view SvnInputLineEnd();

// The line that answers svn's certificate question with Word ("p": accept
// permanently, "t": for this run).
std::string SvnAnswerLine(std::string_view Word);

}  // namespace qp
