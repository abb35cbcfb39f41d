/*
 * Turns a URL into a normalized scheme, host, port and decoded path, so that two places can be
 * compared by plain string equality. FromUrl does the whole parse and gives no place as soon as
 * one part is in doubt; SameServer, IsAtOrBelow and Server then work on the stored fields alone.
 * ServerOfUrl goes through that parse, while UserOfUrl reads the raw URL and can give a name even
 * where FromUrl gives no place.
 */
#include "conversation/SvnPlace.h"

#include "frame/CodePage.h"
#include "frame/UrlEscapes.h"

namespace qp {
namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8 character
// pass through untouched.
char Lower(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

std::string Lowered(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out) C = Lower(C);
  return Out;
}

// Expects the scheme in lower case. An empty answer is how FromUrl learns that a scheme is not
// supported.
std::string_view DefaultPort(std::string_view Scheme) {
  if (Scheme == "svn") return "3690";
  if (Scheme == "http") return "80";
  if (Scheme == "https") return "443";
  if (Scheme == "svn+ssh") return "22";
  return {};
}

bool AllDigits(std::string_view Text) {
  if (Text.empty() || Text.size() > 5) return false;
  for (char C : Text)
    if (C < '0' || C > '9') return false;
  return true;
}

bool HoldsBreakOrZero(std::string_view Text) {
  // The length 3 is given because a view built from the bare literal would end before its zero
  // byte.
  return Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A "." or ".." segment, which a web server resolves before it looks for the
// location: "/alpha/../beta" is "/beta" there.
bool HasDotSegment(std::string_view Path) {
  // Begin may equal the size, so an empty last segment is still visited and the step past it ends
  // the loop. "/a/.." yields "", "a" and "..".
  for (std::size_t Begin = 0; Begin <= Path.size();) {
    std::size_t End = Path.find('/', Begin);
    if (End == std::string_view::npos) End = Path.size();
    const std::string_view Segment = Path.substr(Begin, End - Begin);
    if (Segment == "." || Segment == "..") return true;
    Begin = End + 1;
  }
  return false;
}

// What follows "scheme://" up to the path.
std::u16string_view AuthorityOf(std::u16string_view Url, std::size_t SchemeEnd) {
  const std::u16string_view Authority = Url.substr(SchemeEnd + 3);
  return Authority.substr(0, Authority.find_first_of(u"/?#"));
}

}  // namespace

std::optional<TSvnPlace> TSvnPlace::FromUrl(std::u16string_view Url) {
  const std::string Text = WideToUtf8(Url);
  // Checked raw and decoded, since "%0A" becomes a line break only after decoding.
  if (HoldsBreakOrZero(Text) || HoldsBreakOrZero(UrlEscapesDecoded(Text))) return std::nullopt;
  const std::size_t SchemeEnd = Url.find(u"://");
  if (SchemeEnd == std::u16string_view::npos) return std::nullopt;
  TSvnPlace Place;
  Place.FScheme = Lowered(WideToUtf8(Url.substr(0, SchemeEnd)));
  Place.FPort = std::string(DefaultPort(Place.FScheme));
  if (Place.FPort.empty()) return std::nullopt;

  std::string Authority = WideToUtf8(AuthorityOf(Url, SchemeEnd));
  // The last "@" ends the user part: "dave@x@host" leaves "host".
  const std::size_t At = Authority.rfind('@');
  if (At != std::string::npos) Authority.erase(0, At + 1);
  // An IPv6 literal keeps its brackets; its colons are not the port's.
  std::string_view Host = Authority;
  std::size_t PortColon = std::string::npos;
  if (!Authority.empty() && Authority.front() == '[') {
    const std::size_t Close = Authority.find(']');
    if (Close == std::string::npos) return std::nullopt;
    Host = std::string_view(Authority).substr(0, Close + 1);
    if (Close + 1 < Authority.size()) {
      if (Authority[Close + 1] != ':') return std::nullopt;
      PortColon = Close + 1;
    }
  } else {
    PortColon = Authority.find(':');
    Host = std::string_view(Authority).substr(0, PortColon);
  }
  if (Host.empty()) return std::nullopt;
  if (PortColon != std::string::npos) {
    const std::string_view Named = std::string_view(Authority).substr(PortColon + 1);
    if (!Named.empty()) {
      if (!AllDigits(Named)) return std::nullopt;
      Place.FPort = std::string(Named);
    }
  }
  Place.FHost = Lowered(Host);

  const std::u16string_view Rest = Url.substr(SchemeEnd + 3);
  const std::size_t Slash = Rest.find(u'/');
  if (Slash != std::u16string_view::npos) {
    std::u16string_view Path = Rest.substr(Slash);
    // Cut before decoding, so an escaped "%3F" stays part of the path.
    Path = Path.substr(0, Path.find_first_of(u"?#"));
    Place.FPath = UrlEscapesDecoded(WideToUtf8(Path));
    // Tested on the decoded path, which also catches "%2e%2e".
    if (HasDotSegment(Place.FPath)) return std::nullopt;
    while (!Place.FPath.empty() && Place.FPath.back() == '/') Place.FPath.pop_back();
  }
  return Place;
}

std::u16string TSvnPlace::Server() const { return Utf8ToWide(FScheme + "://" + FHost + ":" + FPort); }

bool TSvnPlace::SameServer(const TSvnPlace& Other) const {
  return FScheme == Other.FScheme && FHost == Other.FHost && FPort == Other.FPort;
}

bool TSvnPlace::IsAtOrBelow(const TSvnPlace& Above) const {
  // The size test also keeps the index below in range. "/repo/trunk" is below "/repo", "/repo2" is
  // not; a root path "" has the whole server below it.
  if (!SameServer(Above) || FPath.size() < Above.FPath.size()) return false;
  return FPath.compare(0, Above.FPath.size(), Above.FPath) == 0 &&
         (FPath.size() == Above.FPath.size() || FPath[Above.FPath.size()] == '/');
}

std::u16string ServerOfUrl(std::u16string_view Url) {
  const std::optional<TSvnPlace> Place = TSvnPlace::FromUrl(Url);
  return Place ? Place->Server() : std::u16string();
}

std::u16string UserOfUrl(std::u16string_view Url) {
  const std::size_t SchemeEnd = Url.find(u"://");
  if (SchemeEnd == std::u16string_view::npos) return {};
  const std::u16string_view Authority = AuthorityOf(Url, SchemeEnd);
  // Splits at the last "@" as FromUrl does, so both agree where the host begins.
  const std::size_t At = Authority.rfind(u'@');
  if (At == std::u16string_view::npos) return {};
  const std::u16string_view UserInfo = Authority.substr(0, At);
  return std::u16string(UserInfo.substr(0, UserInfo.find(u':')));  // never a password given there
}

}  // namespace qp
