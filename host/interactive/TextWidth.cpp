#include "host/interactive/TextWidth.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "Windows/TextWidth.inc"
#else
#include "Unix/TextWidth.inc"
#endif

namespace qp::host::term {

namespace {

// One code point from Text at i, moving i past it. A byte that does not
// start a well-formed sequence is taken alone as U+FFFD.
char32_t NextCodePoint(std::string_view Text, std::size_t& i) {
  unsigned char Lead = static_cast<unsigned char>(Text[i]);
  int Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 0;
  if (Length == 1) {
    ++i;
    return Lead;
  }
  if (Length == 0 || i + Length > Text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t C = Lead & (0x7F >> Length);
  for (int k = 1; k < Length; ++k) {
    unsigned char Next = static_cast<unsigned char>(Text[i + k]);
    if ((Next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    C = (C << 6) | (Next & 0x3F);
  }
  i += Length;
  return C;
}

}  // namespace

int DisplayWidth(std::string_view Utf8) {
  int Width = 0;
  for (std::size_t i = 0; i < Utf8.size();) Width += CodePointWidth(NextCodePoint(Utf8, i));
  return Width;
}

std::string ExpandTabs(std::string_view Utf8) {
  std::string Out;
  int Column = 0;
  for (std::size_t i = 0; i < Utf8.size();) {
    std::size_t Start = i;
    char32_t C = NextCodePoint(Utf8, i);
    if (C == '\t') {
      do Out += ' ';
      while (++Column % 8 != 0);
      continue;
    }
    Out.append(Utf8.substr(Start, i - Start));
    Column += CodePointWidth(C);
  }
  return Out;
}

std::string PadRight(std::string_view Utf8, int Width) {
  std::string Out(Utf8);
  for (int w = DisplayWidth(Utf8); w < Width; ++w) Out += ' ';
  return Out;
}

std::string PadLeft(std::string_view Utf8, int Width) {
  int w = DisplayWidth(Utf8);
  std::string Out(w < Width ? std::size_t(Width - w) : 0, ' ');
  Out.append(Utf8);
  return Out;
}

namespace {

// Japanese line breaking: what may not start a line (closing punctuation,
// small kana, the prolonged sound mark) and what may not end one (opening
// brackets).
bool MayNotStartLine(char32_t C) {
  static constexpr std::u32string_view kNoStart =
      U"、。，．,.」』）〕］｝〉》】〙〗)]}!?！？：；:;・ー‐゠–〜～ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ々〻ゝゞヽヾ…‥";
  return kNoStart.find(C) != std::u32string_view::npos;
}

bool MayNotEndLine(char32_t C) {
  static constexpr std::u32string_view kNoEnd = U"「『（〔［｛〈《【〘〖([{";
  return kNoEnd.find(C) != std::u32string_view::npos;
}

// Part of a Latin word, which is broken only when it is wider than a line.
bool InWord(char32_t C) { return C > ' ' && C < 0x7F; }

}  // namespace

std::vector<std::string> WrapToWidth(std::string_view Utf8, int Width) {
  struct TChar {
    std::size_t Start, End;
    char32_t Code;
    int Width;
  };
  std::vector<TChar> Chars;
  for (std::size_t i = 0; i < Utf8.size();) {
    std::size_t Start = i;
    char32_t C = NextCodePoint(Utf8, i);
    Chars.push_back({Start, i, C, CodePointWidth(C)});
  }
  // A break before k is allowed when it splits no word and breaks no rule.
  const auto Allowed = [&](std::size_t k) {
    return !MayNotStartLine(Chars[k].Code) && !MayNotEndLine(Chars[k - 1].Code) &&
           !(InWord(Chars[k - 1].Code) && InWord(Chars[k].Code));
  };
  if (Chars.empty()) return {std::string()};
  std::vector<std::string> Pieces;
  std::size_t From = 0;
  while (From < Chars.size()) {
    int Column = 0;
    std::size_t k = From;
    while (k < Chars.size() && (k == From || Column + Chars[k].Width <= Width)) Column += Chars[k++].Width;
    std::size_t Break = k;
    // The piece takes at least one character, so a width too small for it
    // still ends; where no break is allowed the line is cut where it is full.
    if (Break < Chars.size()) {
      std::size_t b = Break;
      while (b > From + 1 && !Allowed(b)) --b;
      if (b > From + 1 || Allowed(b)) Break = b;
    }
    std::size_t End = Break;
    while (End > From + 1 && Chars[End - 1].Code == ' ') --End;  // no blanks at a piece's end
    Pieces.emplace_back(Utf8.substr(Chars[From].Start, Chars[End - 1].End - Chars[From].Start));
    From = Break;
    while (From < Chars.size() && Chars[From].Code == ' ') ++From;  // nor at the next one's start
  }
  return Pieces;
}

std::size_t ByteOffsetOfUtf16(std::string_view Utf8, long Units) {
  std::size_t i = 0;
  while (Units > 0 && i < Utf8.size()) {
    char32_t C = NextCodePoint(Utf8, i);
    Units -= C > 0xFFFF ? 2 : 1;
  }
  return i;
}

}  // namespace qp::host::term
