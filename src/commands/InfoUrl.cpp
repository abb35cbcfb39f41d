#include "commands/InfoUrl.h"

#include "frame/CodePage.h"

namespace qp {

std::optional<std::u16string> FindRepositoryUrl(std::string_view InfoOutput) {
  constexpr std::string_view kMarker = "\nURL:";
  const std::size_t At = InfoOutput.find(kMarker);
  if (At == std::string_view::npos) return std::nullopt;
  std::string_view Rest = InfoOutput.substr(At + kMarker.size());
  // Cut at the line feed before converting: a line feed byte never stands
  // inside a character of an ANSI code page.
  Rest = Rest.substr(0, Rest.find('\n'));
  std::u16string Url = ChildTextToWide(Rest);
  std::size_t First = 0, Last = Url.size();
  while (First < Last && Url[First] <= u' ') ++First;
  while (Last > First && Url[Last - 1] <= u' ') --Last;
  if (First == Last) return std::nullopt;
  return Url.substr(First, Last - First);
}

}  // namespace qp
