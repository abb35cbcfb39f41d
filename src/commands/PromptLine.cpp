#include "commands/PromptLine.h"

#include <algorithm>

#include "frame/Platform.h"

namespace qp {

// Per OS: whether Name must be quoted to stay one unchanged word, and the
// quoted form.
bool NeedsQuoting(std::u16string_view Name);
std::u16string Quoted(std::u16string_view Name);
// The current folder as the start of a relative path ("./" or ".\\").
std::u16string_view CurrentFolderPrefix();

}  // namespace qp

#if QP_WINDOWS
#include "commands/Windows/PromptLine.inc"
#else
#include "commands/Unix/PromptLine.inc"
#endif

namespace qp {

std::u16string PromptWord(std::u16string_view Name) {
  // An empty name would vanish from the line without its quotes.
  return Name.empty() || NeedsQuoting(Name) ? Quoted(Name) : std::u16string(Name);
}

std::u16string SvnPathName(std::u16string_view Name, TNameRule Rule) {
  std::u16string Path;
  if (!Name.empty() && Name.front() == u'-') Path = CurrentFolderPrefix();
  Path += Name;
  if (Rule == TNameRule::PegTarget && Name.find(u'@') != std::u16string_view::npos) Path += u'@';
  return Path;
}

TPromptLine ComposePromptLine(std::u16string_view CommandText, const std::vector<std::u16string_view>& Names,
                              std::int32_t SelStart, std::int32_t SelLength, bool SelectLastName, TNameRule Rule) {
  TPromptLine Line{std::u16string(CommandText), SelStart, SelLength};
  for (std::u16string_view Name : Names) {
    Line.Text += u' ';
    Line.Text += PromptWord(SvnPathName(Name, Rule));
  }
  std::u16string LastWord;
  if (SelectLastName && !Names.empty()) LastWord = PromptWord(SvnPathName(Names.back(), TNameRule::LiteralPath));
  const std::int64_t Length = std::int64_t(Line.Text.size());
  if (SelectLastName || Length < SelStart) {
    Line.SelStart = std::int32_t(std::min<std::int64_t>(Length + 1, INT32_MAX));
    Line.SelLength = std::int32_t(LastWord.size());
    Line.Text += u' ';
    Line.Text += LastWord;
  }
  return Line;
}

}  // namespace qp
