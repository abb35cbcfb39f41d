// Words.h - the command language's words: shell-like splitting of a script
// into commands, the escaping of batch output's fields, lines joined for a
// message, and its times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qp::host {

// Splits Script into commands, each a list of words, the way a POSIX shell
// splits words (single and double quotes, backslash). False with a message
// in Error for an unterminated quote.
bool SplitCommands(std::string_view Script, std::vector<std::vector<std::string>>& Commands, std::string& Error);

// A field of batch output: TAB and line feed written as \t and \n.
std::string EscapeField(std::string_view Text);

// The lines of Text that are not empty (line ends of any kind), joined by
// "; " into one line for a message.
std::string JoinedLines(std::string_view Text);

// The steps of a path, "/" between them, without empty and "." steps
// ("a//./b/.." gives a, b, ..).
std::vector<std::string> PathSteps(const std::string& Path);

// Formats a UTC time as YYYY-MM-DDTHH:MM:SSZ.
std::string FormatUtc(std::int64_t UnixSeconds);

}  // namespace qp::host
