// ReachedUrl.h - the place svn reaches for a repository URL on a web server.
//
// A web server may answer a URL with a redirect (a repository that moved);
// svn follows it, writes a notice before its output and hands the login it
// was given to whatever server it lands on. So before a repository is opened
// over http or https, one run asks svn where the URL leads ("svn info
// --show-item url", with no login and, where svn can ask on its standard
// streams, with --force-interactive and nothing to answer): it tells the
// URL svn was sent to, the realm whose login the place wants and the name svn
// offers for it, or the server certificate svn could not verify, which the
// user then accepts (permanently or for this session) or rejects. Later runs
// go to the new URL directly, so a password only ever goes to the server it
// was typed for.
//
// A place that answered at its own URL is known for ten minutes; a place
// below it is asked for on its own, since a server may redirect any path.
// Reading or copying a file asks for the file's URL too, so that svn's
// notice of a redirect never stands before a file's bytes.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// The URL to use for Url: the one svn was redirected to, else Url itself
// (also for other schemes, a place known to answer at its URL, a run that
// did not start or a server that failed).
std::u16string ReachedUrl(std::u16string_view Url);

// True when svn sent to Url stays there, so that a login for Url may go
// with it: always over svn:// and svn+ssh:// (svn follows no redirects
// there); over http and https when a run without a login showed that Url
// answers at its own URL, asked now (ReachedUrl) when not known.
bool AnswersAtItsOwnUrl(std::u16string_view Url);
// The same without a run: known already (for runs that must not ask).
bool KnownToAnswerAtItsOwnUrl(std::u16string_view Url);

// Forgets that Url answered: the next run asks again (a server that showed
// another certificate than the one accepted).
void ForgetReachedUrl(std::u16string_view Url);

// Forgets every place (module unload; tests before each case).
void ForgetReachedUrls();

}  // namespace qp
