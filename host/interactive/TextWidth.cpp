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

std::vector<std::string> WrapToWidth(std::string_view Utf8, int Width) {
  std::vector<std::string> Pieces(1);
  int Column = 0;
  for (std::size_t i = 0; i < Utf8.size();) {
    std::size_t Start = i;
    int w = CodePointWidth(NextCodePoint(Utf8, i));
    // A character that does not fit starts the next piece (a piece always
    // takes at least one, so a width too small for it still ends).
    if (Column + w > Width && Column > 0) {
      Pieces.emplace_back();
      Column = 0;
    }
    Pieces.back().append(Utf8.substr(Start, i - Start));
    Column += w;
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
