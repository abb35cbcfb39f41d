#include "frame/CodePage.h"

namespace qp {

namespace {

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid input gives U+FFFD
// and consumes one byte. Lead bytes are C2-F4 only: C0 and C1 begin nothing
// but overlongs, F5-FF nothing at all.
char32_t DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t& i) {
  unsigned char c = s[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  int Len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (Len == 0 || i + Len > n) {
    ++i;
    return 0xFFFD;
  }
  char32_t Cp = c & (0x7F >> Len);
  for (int k = 1; k < Len; ++k) {
    unsigned char t = s[i + k];
    if ((t & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    Cp = (Cp << 6) | (t & 0x3F);
  }
  if ((Len == 3 && (Cp < 0x800 || (Cp >= 0xD800 && Cp <= 0xDFFF))) || (Len == 4 && (Cp < 0x10000 || Cp > 0x10FFFF))) {
    ++i;
    return 0xFFFD;
  }
  i += Len;
  return Cp;
}

}  // namespace

// Shared by the POSIX code page layer's UTF-8 fast path.
int Utf8ToWideInto(const char* Bytes, int Count, WideChar* Out, int Capacity) {
  if (Count <= 0) return 0;
  auto* s = reinterpret_cast<const unsigned char*>(Bytes);
  std::size_t n = std::size_t(Count), i = 0;
  int w = 0;
  while (i < n) {
    if (s[i] < 0x80) {  // ASCII run: the common case in listings
      if (w >= Capacity) return 0;
      Out[w++] = s[i++];
      continue;
    }
    char32_t Cp = DecodeUtf8(s, n, i);
    if (Cp >= 0x10000) {
      if (w + 2 > Capacity) return 0;
      Cp -= 0x10000;
      Out[w++] = WideChar(0xD800 + (Cp >> 10));
      Out[w++] = WideChar(0xDC00 + (Cp & 0x3FF));
    } else {
      if (w >= Capacity) return 0;
      Out[w++] = WideChar(Cp);
    }
  }
  return w;
}

std::u16string Utf8ToWide(std::string_view Text) {
  std::u16string Out(Text.size(), u'\0');
  int n = Utf8ToWideInto(Text.data(), int(Text.size()), Out.data(), int(Out.size()));
  Out.resize(std::size_t(n));
  return Out;
}

std::string WideToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char32_t Cp = Text[i];
    if (Cp >= 0xD800 && Cp <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    } else if (Cp >= 0xD800 && Cp <= 0xDFFF) {
      Cp = 0xFFFD;  // an unpaired surrogate
    }
    if (Cp < 0x80) {
      Out += char(Cp);
    } else if (Cp < 0x800) {
      Out += char(0xC0 | (Cp >> 6));
      Out += char(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
      Out += char(0xE0 | (Cp >> 12));
      Out += char(0x80 | ((Cp >> 6) & 0x3F));
      Out += char(0x80 | (Cp & 0x3F));
    } else {
      Out += char(0xF0 | (Cp >> 18));
      Out += char(0x80 | ((Cp >> 12) & 0x3F));
      Out += char(0x80 | ((Cp >> 6) & 0x3F));
      Out += char(0x80 | (Cp & 0x3F));
    }
  }
  return Out;
}

}  // namespace qp

#if QP_WINDOWS
#include "frame/Windows/CodePage.inc"
#else
#include "frame/Unix/CodePage.inc"
#endif
