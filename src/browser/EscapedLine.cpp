#include "browser/EscapedLine.h"

#include <cstring>

#include "frame/CodePage.h"

namespace qp {
namespace {

int UpperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "{U+XXXX}" (4 to 6 upper-case hex digits) at Text[At]: its length and
// character, or 0 when none stands there.
std::size_t CharacterEscapeAt(std::string_view Text, std::size_t At, char32_t& Character) {
  if (Text.compare(At, 3, "{U+") != 0) return 0;
  char32_t value = 0;
  std::size_t i = At + 3, digits = 0;
  for (; i < Text.size() && digits < 7; ++i, ++digits) {
    const int v = UpperHexValue(Text[i]);
    if (v < 0) break;
    value = value * 16 + char32_t(v);
  }
  if (digits < 4 || digits > 6 || i >= Text.size() || Text[i] != '}') return 0;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  Character = value;
  return i + 1 - At;
}

// A "?\XX" for a byte from 0x80 up at Text[At].
bool ByteEscapeAt(std::string_view Text, std::size_t At) {
  if (At + 4 > Text.size() || Text[At] != '?' || Text[At + 1] != '\\') return false;
  const int high = UpperHexValue(Text[At + 2]);
  return high >= 8 && UpperHexValue(Text[At + 3]) >= 0;
}

std::u16string Utf16Of(char32_t Character) {
  if (Character < 0x10000) return std::u16string(1, char16_t(Character));
  Character -= 0x10000;
  return {char16_t(0xD800 + (Character >> 10)), char16_t(0xDC00 + (Character & 0x3FF))};
}

// Whether the ANSI code page holds Character: it survives the way there and back.
bool CodePageHolds(char32_t Character) {
  const std::u16string units = Utf16Of(Character);
  return AnsiToWide(WideToAnsi(units)) == units;
}

}  // namespace

bool IsEscapedLine(std::string_view Line) {
  // Most lines hold neither an escape's first byte: two fast scans say so.
  if (!std::memchr(Line.data(), '{', Line.size()) && !std::memchr(Line.data(), '?', Line.size())) return false;
  bool witnessed = false;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    if (static_cast<unsigned char>(Line[i]) > 0x7F) return false;
    char32_t character = 0;
    if (const std::size_t length = CharacterEscapeAt(Line, i, character)) {
      if (character < 0x80) return false;  // the client never escapes ASCII
      witnessed = witnessed || !CodePageHolds(character);
      i += length - 1;
    } else if (ByteEscapeAt(Line, i)) {
      witnessed = true;
      i += 3;
    }
  }
  return witnessed;
}

int DecodeEscapedInto(const char* Bytes, int Count, WideChar* Out, int Capacity) {
  if (Count <= 0) return 0;
  const std::string_view text(Bytes, std::size_t(Count));
  int written = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t character = static_cast<unsigned char>(text[i]);
    const std::size_t length = CharacterEscapeAt(text, i, character);
    i += length ? length : 1;
    const int units = character < 0x10000 ? 1 : 2;
    if (written + units > Capacity) return 0;
    if (units == 1) {
      Out[written++] = WideChar(character);
    } else {
      character -= 0x10000;
      Out[written++] = WideChar(0xD800 + (character >> 10));
      Out[written++] = WideChar(0xDC00 + (character & 0x3FF));
    }
  }
  return written;
}

std::string DecodeEscapedToAnsi(std::string_view Text) {
  std::u16string wide(Text.size(), u'\0');
  const int length = DecodeEscapedInto(Text.data(), int(Text.size()), wide.data(), int(wide.size()));
  wide.resize(std::size_t(length));
  return WideToAnsi(wide);
}

}  // namespace qp
