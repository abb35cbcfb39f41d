#include "frame/UrlEscapes.h"

#include "frame/CodePage.h"

namespace qp {

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The byte of the escape "%XY" at Url[At], or -1 when none stands there.
template <typename TChar>
int EscapedByte(std::basic_string_view<TChar> Url, std::size_t At) {
  if (At + 2 >= Url.size() || Url[At] != TChar('%')) return -1;
  const int High = HexValue(Url[At + 1]), Low = HexValue(Url[At + 2]);
  return High < 0 || Low < 0 ? -1 : High * 16 + Low;
}

// The number of bytes of the UTF-8 sequence that Lead begins, 0 for a byte
// that begins none (ASCII included: its escapes are never decoded).
std::size_t SequenceLength(int Lead) {
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::u16string UrlForCommandLine(std::u16string_view Url) {
  std::u16string Out;
  Out.reserve(Url.size());
  for (std::size_t i = 0; i < Url.size(); ++i) {
    if (Url[i] < 0x80) {
      Out.push_back(Url[i]);
      continue;
    }
    // One character: a surrogate pair is taken whole.
    std::size_t Units = 1;
    if (Url[i] >= 0xD800 && Url[i] <= 0xDBFF && i + 1 < Url.size() && Url[i + 1] >= 0xDC00 && Url[i + 1] <= 0xDFFF)
      Units = 2;
    for (unsigned char Byte : WideToUtf8(Url.substr(i, Units))) {
      Out.push_back(u'%');
      Out.push_back(kHexDigits[Byte >> 4]);
      Out.push_back(kHexDigits[Byte & 0xF]);
    }
    i += Units - 1;
  }
  return Out;
}

std::u16string UrlAsPeopleReadIt(std::u16string_view Url) {
  std::u16string Out;
  Out.reserve(Url.size());
  for (std::size_t i = 0; i < Url.size();) {
    const std::size_t Length = SequenceLength(EscapedByte(Url, i));
    std::string Bytes;
    for (std::size_t k = 0; k < Length; ++k) {
      const int Byte = EscapedByte(Url, i + 3 * k);
      if (Byte < 0) break;
      Bytes.push_back(char(Byte));
    }
    if (Length > 0 && Bytes.size() == Length) {
      // Decoded strictly: an overlong form, a surrogate or a bad trail byte
      // gives U+FFFD, and then the escapes stay as they are.
      const std::u16string Character = Utf8ToWide(Bytes);
      if (Character.find(u'\uFFFD') == std::u16string::npos && Character[0] >= 0xA0) {
        Out += Character;
        i += 3 * Length;
        continue;
      }
    }
    Out.push_back(Url[i]);
    ++i;
  }
  return Out;
}

std::string UrlEscapesDecoded(std::string_view Url) {
  std::string Bytes;
  Bytes.reserve(Url.size());
  for (std::size_t i = 0; i < Url.size(); ++i) {
    const int Byte = EscapedByte(Url, i);
    if (Byte >= 0) {
      Bytes.push_back(char(Byte));
      i += 2;
    } else {
      Bytes.push_back(Url[i]);
    }
  }
  return Bytes;
}

}  // namespace qp
