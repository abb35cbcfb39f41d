// Guid.h - 128-bit interface identifiers, written in braces in the source and
// parsed at compile time so each interface states its identifier once.
#pragma once

#include <cstdint>

namespace qp {

// The three integers and eight bytes fill 4 + 2 + 2 + 8 = 16 bytes without padding, which the
// assertion below holds fast.
struct TGUID {
  std::uint32_t D1;
  std::uint16_t D2;
  std::uint16_t D3;
  std::uint8_t D4[8];
};
static_assert(sizeof(TGUID) == 16, "TGUID is 16 bytes");

constexpr bool operator==(const TGUID& a, const TGUID& b) {
  if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
  // Bytes are compared one by one because memcmp cannot run in a constant expression.
  for (int i = 0; i < 8; ++i)
    if (a.D4[i] != b.D4[i]) return false;
  return true;
}
constexpr bool operator!=(const TGUID& a, const TGUID& b) { return !(a == b); }

namespace guid_detail {
// Reads Count digits from s[From], highest first: "1F" gives 1 * 16 + 15 = 31. Count stays at 8 or
// below, since more digits would overflow 32 bits.
constexpr std::uint32_t Hex(const char* s, int From, int Count) {
  std::uint32_t v = 0;
  for (int i = From; i < From + Count; ++i) {
    char c = s[i];
    // Reaching the throw during constant evaluation stops the compilation; at run time it raises a
    // const char*.
    std::uint32_t d = (c >= '0' && c <= '9')   ? std::uint32_t(c - '0')
                      : (c >= 'a' && c <= 'f') ? std::uint32_t(c - 'a' + 10)
                      : (c >= 'A' && c <= 'F') ? std::uint32_t(c - 'A' + 10)
                                               : throw "not a hex digit";
    v = v * 16 + d;
  }
  return v;
}
}  // namespace guid_detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr TGUID ParseGuid(const char (&s)[39]) {
  using guid_detail::Hex;
  // The array length of 39 is 38 characters plus the closing zero, so every index here is in
  // range.
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "malformed identifier";
  // D4 takes the last two groups, so its offsets jump from 22 to 25 to pass the dash at 24.
  return TGUID{Hex(s, 1, 8),
               static_cast<std::uint16_t>(Hex(s, 10, 4)),
               static_cast<std::uint16_t>(Hex(s, 15, 4)),
               {static_cast<std::uint8_t>(Hex(s, 20, 2)), static_cast<std::uint8_t>(Hex(s, 22, 2)),
                static_cast<std::uint8_t>(Hex(s, 25, 2)), static_cast<std::uint8_t>(Hex(s, 27, 2)),
                static_cast<std::uint8_t>(Hex(s, 29, 2)), static_cast<std::uint8_t>(Hex(s, 31, 2)),
                static_cast<std::uint8_t>(Hex(s, 33, 2)), static_cast<std::uint8_t>(Hex(s, 35, 2))}};
}

}  // namespace qp
