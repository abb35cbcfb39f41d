// WideString.h - wide strings in the shared string allocator's format.
//
// A wide string is UTF-16 text with its byte length in the four bytes before
// the first unit and a zero unit after the last; a null pointer is the empty
// text. On Windows the operating system's OLE string functions allocate them;
// elsewhere a compatible allocator of our own does, on the C heap that every
// module of the process shares, so either side of the boundary may free what
// the other allocated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "frame/Platform.h"

namespace qp {

// The shared allocator. OleAllocString copies Length units (Text may be null
// for zero-filled text) and returns null only when memory is exhausted.
BSTR OleAllocString(const WideChar* Text, std::uint32_t Length);
void OleFreeString(BSTR Text);  // accepts null
std::uint32_t OleStringLength(BSTR Text);  // in units; 0 for null

inline std::u16string_view WideView(BSTR Text) {
  return Text ? std::u16string_view(Text, OleStringLength(Text)) : std::u16string_view();
}

// Assigns a fresh copy of Value to an out-variable, releasing what it held.
void AssignWide(BSTR* Result, std::u16string_view Value);

// Owns one wide string.
class WideString {
 public:
  WideString() = default;
  explicit WideString(std::u16string_view Text);
  WideString(const WideString& o) : WideString(o.View()) {}
  WideString(WideString&& o) noexcept : FText(std::exchange(o.FText, nullptr)) {}
  WideString& operator=(WideString o) noexcept {
    std::swap(FText, o.FText);
    return *this;
  }
  ~WideString() { OleFreeString(FText); }

  static WideString Adopt(BSTR Text) {
    WideString w;
    w.FText = Text;
    return w;
  }
  BSTR Detach() { return std::exchange(FText, nullptr); }
  BSTR Get() const { return FText; }
  std::u16string_view View() const { return WideView(FText); }
  std::uint32_t Length() const { return OleStringLength(FText); }
  bool Empty() const { return Length() == 0; }

 private:
  BSTR FText = nullptr;
};

}  // namespace qp
