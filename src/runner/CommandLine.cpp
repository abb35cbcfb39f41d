#include "runner/CommandLine.h"

namespace qp {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::u16string QuoteArgument(std::u16string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size() + 2);
  Out.push_back(u'"');
  std::size_t Backslashes = 0;
  for (char16_t c : Text) {
    if (c == u'\\') {
      ++Backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote gets one of its own.
    Out.append(c == u'"' ? 2 * Backslashes + 1 : Backslashes, u'\\');
    Backslashes = 0;
    Out.push_back(c);
  }
  // Backslashes before the closing quote are doubled so that it stays a quote.
  Out.append(2 * Backslashes, u'\\');
  Out.push_back(u'"');
  return Out;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view CommandLine) {
  std::vector<std::u16string> Words;
  std::size_t i = 0;
  const std::size_t n = CommandLine.size();
  while (i < n && IsBlank(CommandLine[i])) ++i;
  if (i == n) return Words;

  // The program word: quotes group, backslashes are plain characters.
  {
    std::u16string Word;
    bool Quoted = false;
    for (; i < n && (Quoted || !IsBlank(CommandLine[i])); ++i) {
      if (CommandLine[i] == u'"')
        Quoted = !Quoted;
      else
        Word.push_back(CommandLine[i]);
    }
    Words.push_back(std::move(Word));
  }

  // The arguments: 2n backslashes and a quote give n backslashes and toggle
  // quoting, 2n+1 give n and a literal quote; inside quotes "" is a literal
  // quote; other backslashes are plain characters.
  for (;;) {
    while (i < n && IsBlank(CommandLine[i])) ++i;
    if (i == n) break;
    std::u16string Word;
    bool Quoted = false;
    while (i < n && (Quoted || !IsBlank(CommandLine[i]))) {
      char16_t c = CommandLine[i];
      if (c == u'\\') {
        std::size_t Run = 0;
        while (i < n && CommandLine[i] == u'\\') ++Run, ++i;
        if (i < n && CommandLine[i] == u'"') {
          Word.append(Run / 2, u'\\');
          if (Run % 2 == 1) {
            Word.push_back(u'"');
            ++i;
          }
        } else {
          Word.append(Run, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        if (Quoted && i + 1 < n && CommandLine[i + 1] == u'"') {
          Word.push_back(u'"');
          i += 2;
          continue;
        }
        Quoted = !Quoted;
        ++i;
        continue;
      }
      Word.push_back(c);
      ++i;
    }
    Words.push_back(std::move(Word));
  }
  return Words;
}

}  // namespace qp
