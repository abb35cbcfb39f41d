// Login.h - what the host's own svn runs need to ask for a login: whether
// svn refused for want of one, and the server a login is for.
#pragma once

#include <string>

namespace qp::host {

// svn's standard error says the server wants credentials (E170001, or
// E215004 when none that it may use are left).
bool WantsLogin(const std::string& SvnErrors);

// The server of a URL as a login names it: "scheme://host:port", scheme and
// host in lower case, the scheme's usual port when the URL gives none. A user
// name in the URL ("svn://alice@host/") goes to User. Empty for a URL
// without "://".
std::string ServerOf(const std::string& Url, std::string& User);

}  // namespace qp::host
