// PromptLine.h - the prefilled command line that five of the commands hand
// to the host's prompt: the command text, the pane's names, the selection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qp {

// Name as one word of a line that the host runs: bare when the rules of what
// runs it (Windows: the command line's argument rules; POSIX: /bin/sh) leave
// it one word unchanged, else quoted by those rules (Windows: QuoteArgument;
// POSIX: single quotes, a quote inside written '\'').
std::u16string PromptWord(std::u16string_view Name);

struct TPromptLine {
  std::u16string Text;
  std::int32_t SelStart = 0;  // UTF-16 units
  std::int32_t SelLength = 0;
};

// CommandText, then one blank and the word of each name in turn. When
// SelectLastName holds, or the line is shorter than SelStart, one blank and
// the last name's word follow (an empty word when SelectLastName does not
// hold) and the selection covers that word, its quotes included; otherwise
// SelStart and SelLength stay as given.
TPromptLine ComposePromptLine(std::u16string_view CommandText, const std::vector<std::u16string_view>& Names,
                              std::int32_t SelStart, std::int32_t SelLength, bool SelectLastName);

}  // namespace qp
