// RedirectNotice.h - svn's notice of a redirect, taken off the front of what
// it wrote on standard output.
//
// When a server answers a URL with a redirect, svn follows it and writes one
// line before its own output for each step ("Redirecting to URL 'NEW':" in
// English, translated in other languages), so a listing or the URL that svn
// wrote comes after it. Never read off a file's bytes: a file's first line
// may look the same (a file is read where its URL leads instead). The line is known by its shape: it
// does not begin with a blank or a digit (a verbose listing's lines do), it
// holds a URL in quotes and it ends with a colon.
#pragma once

#include <string>
#include <string_view>

namespace qp {

// Output without the notices at its front; NewUrl receives the URL of the
// last one (empty when there is none). A notice must name a URL other than
// Asked, so output whose first line only quotes the URL asked for stays whole.
std::string_view TakeRedirectNotices(std::string_view Output, std::u16string_view Asked, std::u16string& NewUrl);

// The URL that a notice line names (without its line end), or empty when
// Line is no notice.
std::string NoticedUrl(std::string_view Line);

}  // namespace qp
