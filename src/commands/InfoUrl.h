// InfoUrl.h - the repository URL in the output of "svn info --xml".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qp {

// The <url> of the first entry, converted from UTF-8 and trimmed of every
// unit up to U+0020 at both ends. None for a document that does not read
// whole, holds no entry, or an empty URL.
std::optional<std::u16string> FindRepositoryUrl(std::string_view InfoXml);

}  // namespace qp
