/*
 * Reduces the info document to one trimmed wide URL.
 */
#include "commands/InfoUrl.h"

#include "browser/InfoXml.h"
#include "frame/CodePage.h"

namespace qp {

std::optional<std::u16string> FindRepositoryUrl(std::string_view InfoXml) {
  TXmlInfo Info;
  if (!ParseInfoXml(InfoXml, Info)) return std::nullopt;
  std::u16string Url = Utf8ToWide(Info.Url);
  std::size_t First = 0, Last = Url.size();
  while (First < Last && Url[First] <= u' ') ++First;
  while (Last > First && Url[Last - 1] <= u' ') --Last;
  // A URL of blanks alone leaves First equal to Last and counts as none, as an empty one does.
  if (First == Last) return std::nullopt;
  return Url.substr(First, Last - First);
}

}  // namespace qp
