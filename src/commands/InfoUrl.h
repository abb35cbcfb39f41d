// InfoUrl.h - the repository URL in the output of "svn info".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qp {

// The text of the first line that begins "URL:" (case-sensitive, and only
// directly after a line feed, so "Relative URL:" never matches), from the
// character after the colon to the end of that line, converted from svn's code
// page (ChildTextToWide) and trimmed of every unit up to U+0020 at both ends (the blank
// after the colon, the carriage return before the line feed). None when no
// line begins "URL:" or the URL is empty.
std::optional<std::u16string> FindRepositoryUrl(std::string_view InfoOutput);

}  // namespace qp
