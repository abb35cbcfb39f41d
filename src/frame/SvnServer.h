// SvnServer.h - the words of svn that ask for a login. Shared with the
// stand-in host, whose own checkout asks the same way. (The server a URL
// names is its place: conversation/SvnPlace.h.)
#pragma once

#include <string>
#include <string_view>

namespace qp {

// True when one of svn's own error lines (a line that begins "svn: E170001:"
// or "svn: E215004:") says that the server wants credentials or refused the
// ones given. The same words elsewhere (a path that holds them, echoed in
// another error) do not count.
bool NeedsLogin(std::string_view ErrorOutput);

// True when one of svn's own error lines begins with "svn: " and Code (such as
// "E230001").
bool HasSvnError(std::string_view ErrorOutput, std::string_view Code);

}  // namespace qp
