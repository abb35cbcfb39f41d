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
