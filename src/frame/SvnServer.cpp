#include "frame/SvnServer.h"

namespace qp {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C - u'A' + u'a') : C; }

std::u16string Lowered(std::u16string_view Text) {
  std::u16string Out(Text);
  for (char16_t& C : Out) C = Lower(C);
  return Out;
}

std::u16string_view DefaultPort(std::u16string_view Scheme) {
  if (Scheme == u"svn") return u"3690";
  if (Scheme == u"http") return u"80";
  if (Scheme == u"https") return u"443";
  if (Scheme == u"svn+ssh") return u"22";
  return {};
}

bool AllDigits(std::u16string_view Text) {
  // Five digits are enough for the highest port, 65535; the check covers length and digits, not
  // the value.
  if (Text.empty() || Text.size() > 5) return false;
  for (char16_t C : Text)
    if (C < u'0' || C > u'9') return false;
  return true;
}

}  // namespace

std::u16string ServerOfUrl(std::u16string_view Url) {
  const std::size_t SchemeEnd = Url.find(u"://");
  if (SchemeEnd == std::u16string_view::npos) return {};
  const std::u16string Scheme = Lowered(Url.substr(0, SchemeEnd));
  std::u16string_view Port = DefaultPort(Scheme);
  // An empty default doubles as the sign of an unsupported scheme, such as file.
  if (Port.empty()) return {};

  std::u16string_view Authority = Url.substr(SchemeEnd + 3);
  // Cutting the path off first keeps an "@" or ":" in it from being read as part of the server.
  // Without a delimiter, npos keeps the whole rest.
  Authority = Authority.substr(0, Authority.find_first_of(u"/?#"));
  const std::size_t At = Authority.rfind(u'@');
  if (At != std::u16string_view::npos) Authority = Authority.substr(At + 1);

  // An IPv6 literal keeps its brackets; its colons are not the port's.
  std::u16string_view Host = Authority;
  std::size_t PortColon = std::u16string_view::npos;
  if (!Authority.empty() && Authority.front() == u'[') {
    const std::size_t Close = Authority.find(u']');
    if (Close == std::u16string_view::npos) return {};
    Host = Authority.substr(0, Close + 1);
    // After the bracket only a port may follow: in "[::1]:8080" Close is 4 and the port's colon
    // stands at 5.
    if (Close + 1 < Authority.size()) {
      if (Authority[Close + 1] != u':') return {};
      PortColon = Close + 1;
    }
  } else {
    PortColon = Authority.find(u':');
    Host = Authority.substr(0, PortColon);
  }
  if (Host.empty()) return {};
  if (PortColon != std::u16string_view::npos) {
    const std::u16string_view Named = Authority.substr(PortColon + 1);
    // A colon with nothing after it, as in "host:", keeps the scheme's default port.
    if (!Named.empty()) {
      if (!AllDigits(Named)) return {};
      Port = Named;
    }
  }
  std::u16string Server = Scheme;
  Server += u"://";
  Server += Lowered(Host);
  Server += u':';
  Server += Port;
  return Server;
}

// Unlike ServerOfUrl, this accepts any scheme, and returns the name as written, with its case and
// escapes unchanged.
std::u16string UserOfUrl(std::u16string_view Url) {
  const std::size_t SchemeEnd = Url.find(u"://");
  if (SchemeEnd == std::u16string_view::npos) return {};
  std::u16string_view Authority = Url.substr(SchemeEnd + 3);
  Authority = Authority.substr(0, Authority.find_first_of(u"/?#"));
  const std::size_t At = Authority.rfind(u'@');
  if (At == std::u16string_view::npos) return {};
  const std::u16string_view UserInfo = Authority.substr(0, At);
  return std::u16string(UserInfo.substr(0, UserInfo.find(u':')));  // never a password given there
}

bool HasSvnError(std::string_view ErrorOutput, std::string_view Code) {
  for (std::size_t Begin = 0; Begin < ErrorOutput.size();) {
    std::size_t End = ErrorOutput.find('\n', Begin);
    // The last line may lack a newline; it then runs to the end of the text.
    if (End == std::string_view::npos) End = ErrorOutput.size();
    const std::string_view Line = ErrorOutput.substr(Begin, End - Begin);
    // The colon must follow the code directly, so a longer code with the same beginning does not
    // match. For "E170001" it stands at index 5 + 7 = 12, and the size test makes sure that index
    // exists.
    if (Line.size() > 5 + Code.size() && Line.substr(0, 5) == "svn: " && Line.substr(5, Code.size()) == Code &&
        Line[5 + Code.size()] == ':')
      return true;
    Begin = End + 1;
  }
  return false;
}

bool NeedsLogin(std::string_view ErrorOutput) {
  return HasSvnError(ErrorOutput, "E170001") || HasSvnError(ErrorOutput, "E215004");
}

}  // namespace qp
