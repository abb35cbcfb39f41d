#include "browser/RepositoryUrl.h"

#include "frame/UrlEscapes.h"
#include "runner/CommandLine.h"
#include "runner/ShellHelpers.h"

namespace qp {

std::u16string ParentUrl(std::u16string_view Url) {
  const std::size_t Last = LastSeparatorIndex(u"/", Url);
  if (Last == 0) return std::u16string(Url);
  return std::u16string(Url.substr(0, Last - 1));
}

std::u16string ChildUrl(std::u16string_view Url, std::u16string_view Name) {
  std::u16string Out;
  Out.reserve(Url.size() + 1 + Name.size() + 8);
  Out.append(Url);
  Out.push_back(u'/');
  for (char16_t c : Name) {
    if (c == u'%')
      Out.append(u"%25");
    else
      Out.push_back(c);
  }
  return Out;
}

namespace {

// Url's bytes with escapes decoded, scheme and host in lower case and final
// "/"s dropped: two URLs that the client takes for one compare equal.
std::string Comparable(std::string_view Url) {
  std::string Bytes = UrlEscapesDecoded(Url);
  const std::size_t Scheme = Bytes.find("://");
  const std::size_t HostEnd = Scheme == std::string::npos ? 0 : Bytes.find('/', Scheme + 3);
  const std::size_t Folded = HostEnd == std::string::npos ? Bytes.size() : HostEnd;
  for (std::size_t I = 0; I < Folded; ++I)
    if (Bytes[I] >= 'A' && Bytes[I] <= 'Z') Bytes[I] = char(Bytes[I] - 'A' + 'a');
  while (Bytes.size() > Folded && Bytes.back() == '/') Bytes.pop_back();
  return Bytes;
}

}  // namespace

bool SameUrl(std::string_view Listed, std::u16string_view Url) {
  // All ASCII on the command line, so its UTF-16 units are its bytes.
  const std::u16string Asked = UrlForCommandLine(Url);
  return Comparable(Listed) == Comparable(std::string(Asked.begin(), Asked.end()));
}

std::u16string SvnCommandLine(std::u16string_view Command, std::u16string_view Url) {
  // The client reads the text after a path's last "@" as a peg revision; a
  // final bare "@" is its escape, so that "x@1" names the file "x@1".
  std::u16string Argument = UrlForCommandLine(Url);
  Argument.push_back(u'@');
  std::u16string Line(Command);
  Line += QuoteArgument(Argument);
  return Line;
}

}  // namespace qp
