// CommandLine.h - one argument in a command line, by the Windows rules for
// command-line arguments, and the splitting that undoes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qp {

// Encloses Text in double quotes so that it stays one argument: a double quote
// inside is written as a backslash and the quote, and backslashes that stand
// directly before a double quote or before the closing quote are doubled.
// Every command line that carries outside text builds it with this function.
std::u16string QuoteArgument(std::u16string_view Text);

// Splits a command line into words by the Windows rules (the rules of the
// C runtime's argument parser), the exact inverse of QuoteArgument.
std::vector<std::u16string> SplitCommandLine(std::u16string_view CommandLine);

}  // namespace qp
