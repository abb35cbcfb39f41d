/*
 * Scans svn's error output line by line for a code, and decides from two such codes whether a
 * login is needed.
 */
#include "frame/SvnServer.h"

namespace qp {

bool HasSvnError(std::string_view ErrorOutput, std::string_view Code) {
  for (std::size_t Begin = 0; Begin < ErrorOutput.size();) {
    std::size_t End = ErrorOutput.find('\n', Begin);
    if (End == std::string_view::npos) End = ErrorOutput.size();
    const std::string_view Line = ErrorOutput.substr(Begin, End - Begin);
    // For "E170001" the line needs 13 characters, so index 12, the colon, exists.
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
