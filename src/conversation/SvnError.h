// SvnError.h - what svn's standard error says about a failed run, read by its
// error codes ("svn: E170013: ...", "svn: warning: W160013: ..."), never by
// its texts, which svn translates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/FailureTexts.h"

namespace qp {

// The cause that svn's error lines name. The most telling code decides: svn
// writes the outer error first ("Unable to connect", E170013) and its cause
// after it ("Connection refused", E000111). Unknown when no code is known.
// A connection that closed (E210002) of a tunnel (svn+NAME:// named, or the
// tunnel's program wrote before svn) is the tunnel's failure: ssh could not
// connect or log in.
TFailureCause CauseOfSvnError(std::string_view ErrorOutput);

// True when svn's error lines say that the URL names no directory that this
// user can list: no such path, no repository there, no repository server, or
// a folder closed to the user (an HTTP server answers 403 for the folder above
// its repositories), or no URL at all (the parent of a server's root). A firm
// answer, unlike a connection or a login that failed.
bool NamesNoDirectory(std::string_view ErrorOutput);

// svn's first lines that carry an error or warning code, as svn wrote them,
// at most MaxLines, each ended by CR LF. A line of svn's that goes on without
// a code (the rest of its message) stays with the line before it. Without any
// coded line, the first MaxLines lines that are not empty.
std::string SvnErrorLines(std::string_view ErrorOutput, std::size_t MaxLines = 4);

// What the box shows of a failed run's standard error: SvnErrorLines, and
// when the run failed in its tunnel (TFailureCause::TunnelFailed) up to two of
// the tunnel's own lines (ssh's "Permission denied (publickey).") before them.
std::string SvnFailureDetails(std::string_view ErrorOutput);

// The lines of svn's text, each without its line end (LF or CR LF).
std::vector<std::string_view> LinesOf(std::string_view Text);

}  // namespace qp
