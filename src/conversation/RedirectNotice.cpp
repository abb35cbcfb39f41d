#include "conversation/RedirectNotice.h"

#include "frame/CodePage.h"

namespace qp {
namespace {

bool UrlCharacter(char C) {
  // The characters of a URI as svn writes one: escaped, so ASCII without
  // blanks or quotes.
  return C > ' ' && C < 0x7F && C != '\'' && C != '"' && C != '<' && C != '>';
}

bool SchemeCharacter(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '+' || C == '-' ||
         C == '.';
}

}  // namespace

std::string NoticedUrl(std::string_view Line) {
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  if (Line.empty() || Line.back() != ':') return {};
  if (Line.front() == ' ' || (Line.front() >= '0' && Line.front() <= '9')) return {};
  const std::size_t Mark = Line.find("://");
  if (Mark == std::string_view::npos || Mark == 0) return {};
  std::size_t Begin = Mark;
  while (Begin > 0 && SchemeCharacter(Line[Begin - 1])) --Begin;
  std::size_t End = Mark + 3;
  while (End < Line.size() && UrlCharacter(Line[End])) ++End;
  // Quoted: something stands on both sides of the URL, and the colon that
  // ends the line is not the URL's own.
  if (Begin == 0 || End >= Line.size() - 1 || End == Mark + 3) return {};
  return std::string(Line.substr(Begin, End - Begin));
}

std::string_view TakeRedirectNotices(std::string_view Output, std::u16string_view Asked, std::u16string& NewUrl) {
  NewUrl.clear();
  for (;;) {
    const std::size_t End = Output.find('\n');
    if (End == std::string_view::npos) return Output;
    const std::string Url = NoticedUrl(Output.substr(0, End));
    if (Url.empty()) return Output;
    const std::u16string Wide = ChildTextToWide(Url);
    if (Wide == Asked) return Output;
    NewUrl = Wide;
    Output.remove_prefix(End + 1);
  }
}

}  // namespace qp
