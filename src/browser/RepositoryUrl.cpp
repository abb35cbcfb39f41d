#include "browser/RepositoryUrl.h"

#include "frame/UrlEscapes.h"
#include "runner/CommandLine.h"
#include "runner/ShellHelpers.h"

namespace qp {

std::u16string ParentUrl(std::u16string_view Url) {
  const std::size_t last = LastSeparatorIndex(u"/", Url);
  if (last == 0) return std::u16string(Url);
  return std::u16string(Url.substr(0, last - 1));
}

std::u16string ChildUrl(std::u16string_view Url, std::u16string_view Name) {
  std::u16string out;
  out.reserve(Url.size() + 1 + Name.size() + 8);
  out.append(Url);
  out.push_back(u'/');
  for (char16_t c : Name) {
    if (c == u'%')
      out.append(u"%25");
    else
      out.push_back(c);
  }
  return out;
}

std::u16string SvnCommandLine(std::u16string_view Command, std::u16string_view Url) {
  // The client reads the text after a path's last "@" as a peg revision; a
  // final bare "@" is its escape, so that "x@1" names the file "x@1".
  std::u16string argument = UrlForCommandLine(Url);
  argument.push_back(u'@');
  std::u16string line(Command);
  line += QuoteArgument(argument);
  return line;
}

}  // namespace qp
