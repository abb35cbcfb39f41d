// Pattern.h - the byte pattern that the double writes for "out-pattern" and
// "err-pattern", shared with the tests that check it. It has no short period,
// so bytes that arrive out of order, twice or not at all show up; it holds NUL
// bytes and every other byte value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace svndouble {

inline char PatternByte(std::uint64_t Index) {
  return static_cast<char>((Index * 131u + (Index >> 8) * 7u + (Index >> 16) * 3u + (Index >> 24)) & 0xFFu);
}

inline void FillPattern(std::uint64_t Offset, char* Out, std::size_t Length) {
  for (std::size_t i = 0; i < Length; ++i) Out[i] = PatternByte(Offset + i);
}

}  // namespace svndouble
