// Login.h - the login the host's own checkout asks for: the server it names
// (the same key the module's prompts name) and a user name given in the URL.
#pragma once

#include <string>

namespace qp::host {

// The server of a URL as a login names it: "scheme://host:port", scheme and
// host in lower case, the scheme's usual port when the URL gives none (see
// frame/SvnServer.h). A user name in the URL ("svn://alice@host/") goes to
// User. Empty for a URL that names no server a login is asked for.
std::string ServerOf(const std::string& Url, std::string& User);

}  // namespace qp::host
