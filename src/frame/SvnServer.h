// SvnServer.h - the server a repository URL names, as the key under which a
// login is asked for and held (the host's login prompt receives it), and the
// words of svn that ask for a login. Shared with the stand-in host, whose own
// checkout asks the same way.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// "scheme://host:port" of Url: scheme and host in lower case, a user name in
// the URL dropped, the port the URL names or the scheme's default (svn 3690,
// http 80, https 443, svn+ssh 22: the ssh port, since that is the server the
// tunnel reaches). Empty when Url names no server of these schemes (file://,
// another scheme, no host, a port that is not a number).
std::u16string ServerOfUrl(std::u16string_view Url);

// The user name that Url names before its host ("svn://dave@host/"), empty
// when it names none.
std::u16string UserOfUrl(std::u16string_view Url);

// True when one of svn's own error lines (a line that begins "svn: E170001:"
// or "svn: E215004:") says that the server wants credentials or refused the
// ones given. The same words elsewhere (a path that holds them, echoed in
// another error) do not count.
bool NeedsLogin(std::string_view ErrorOutput);

// True when one of svn's own error lines begins with "svn: " and Code (such as
// "E230001").
bool HasSvnError(std::string_view ErrorOutput, std::string_view Code);

}  // namespace qp
