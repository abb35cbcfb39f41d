// RepositoryUrl.h - the URLs that a repository directory derives from its own.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// The URL up to, not including, its last "/"; a URL without "/" is its own
// parent. "svn://h/r/trunk/" gives "svn://h/r/trunk".
std::u16string ParentUrl(std::u16string_view Url);

// Url + "/" + Name, with every "%" of Name written "%25": the client decodes
// percent escapes in URLs, and "pct%20x.txt" must not name "pct x.txt".
// Nothing else is escaped ("a b" stays "a b").
std::u16string ChildUrl(std::u16string_view Url, std::u16string_view Name);

// Whether Listed, a URL as the client writes it in its output (UTF-8, its
// own canonical form: scheme and host in lower case, percent escapes where
// it wants them, no final "/"), names the same place as Url, a URL as we
// hand it to the client: the same bytes once escapes are decoded, scheme
// and host compared without case, a final "/" not counting.
bool SameUrl(std::string_view Listed, std::u16string_view Url);

// A command text (ending in its blank) followed by Url and a bare "@" as one
// quoted argument: the "@" keeps the client from reading an "@" inside Url as
// a peg revision. Url goes in all ASCII (UrlForCommandLine). Both live on the
// command line only; no path we hand out carries them.
std::u16string SvnCommandLine(std::u16string_view Command, std::u16string_view Url);

}  // namespace qp
