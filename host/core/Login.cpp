#include "host/core/Login.h"

#include <cctype>

namespace qp::host {

namespace {

std::string Lower(std::string Text) {
  for (char& c : Text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return Text;
}

const char* UsualPort(const std::string& Scheme) {
  if (Scheme == "svn") return "3690";
  if (Scheme == "http") return "80";
  if (Scheme == "https") return "443";
  if (Scheme.rfind("svn+", 0) == 0) return "22";  // svn+ssh and its tunnels
  return "";
}

}  // namespace

bool WantsLogin(const std::string& SvnErrors) {
  return SvnErrors.find("E170001") != std::string::npos || SvnErrors.find("E215004") != std::string::npos;
}

std::string ServerOf(const std::string& Url, std::string& User) {
  User.clear();
  std::size_t Colon = Url.find("://");
  if (Colon == std::string::npos) return {};
  std::string Scheme = Lower(Url.substr(0, Colon));
  std::size_t Begin = Colon + 3;
  std::string Authority = Url.substr(Begin, Url.find('/', Begin) - Begin);
  std::size_t At = Authority.rfind('@');
  if (At != std::string::npos) {
    User = Authority.substr(0, Authority.find(':') < At ? Authority.find(':') : At);
    Authority.erase(0, At + 1);
  }
  // The port follows the last ':' outside an IPv6 address's brackets.
  std::size_t PortColon = Authority.rfind(':');
  std::size_t Bracket = Authority.rfind(']');
  std::string Host = Authority, Port;
  if (PortColon != std::string::npos && (Bracket == std::string::npos || PortColon > Bracket)) {
    Host = Authority.substr(0, PortColon);
    Port = Authority.substr(PortColon + 1);
  }
  if (Port.empty()) Port = UsualPort(Scheme);
  return Scheme + "://" + Lower(Host) + (Port.empty() ? "" : ":" + Port);
}

}  // namespace qp::host
