/*
 * Takes the user name from a URL's authority itself and leaves the server key to ServerOfUrl.
 */
#include "host/core/Login.h"

#include <algorithm>

#include "frame/CodePage.h"
#include "conversation/SvnPlace.h"
#include "frame/SvnServer.h"

namespace qp::host {

std::string ServerOf(const std::string& Url, std::string& User) {
  User.clear();
  const std::size_t Colon = Url.find("://");
  if (Colon == std::string::npos) return {};
  const std::size_t Begin = Colon + 3;
  const std::string Authority = Url.substr(Begin, Url.find('/', Begin) - Begin);
  const std::size_t At = Authority.rfind('@');
  // The smaller position wins: "alice@host:3690" has '@' at 5 and ':' at 10, giving "alice";
  // "alice:pw@host" also stops at 5.
  if (At != std::string::npos) User = Authority.substr(0, std::min(Authority.find(':'), At));
  return WideToUtf8(ServerOfUrl(Utf8ToWide(Url)));
}

}  // namespace qp::host
