// AnsiString.h - counted, reference-counted 8-bit strings on the host's heap.
//
// Memory format (both sides of the boundary agree on it): a block from the
// module's memory manager holding a 32-bit reference count, a 32-bit length,
// the bytes and one zero byte; the AnsiRef that crosses the boundary points at
// the first byte. A null AnsiRef is the empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "frame/VantelIntf.h"

namespace qp {

// Low-level operations on AnsiRef values.
AnsiRef AnsiAlloc(const char* Bytes, std::size_t Length);  // raises std::bad_alloc
void AnsiAddRef(AnsiRef Text);
void AnsiRelease(AnsiRef Text);  // frees at zero; accepts null
std::size_t AnsiLength(AnsiRef Text);
inline std::string_view AnsiView(AnsiRef Text) { return Text ? std::string_view(Text, AnsiLength(Text)) : std::string_view(); }

// Owns one reference to an ANSI string.
class AnsiString {
 public:
  AnsiString() = default;
  explicit AnsiString(std::string_view Text) : FText(Text.empty() ? nullptr : AnsiAlloc(Text.data(), Text.size())) {}
  AnsiString(const AnsiString& o) : FText(o.FText) { AnsiAddRef(FText); }
  AnsiString(AnsiString&& o) noexcept : FText(std::exchange(o.FText, nullptr)) {}
  AnsiString& operator=(AnsiString o) noexcept {
    std::swap(FText, o.FText);
    return *this;
  }
  ~AnsiString() { AnsiRelease(FText); }

  static AnsiString Adopt(AnsiRef Text) {
    AnsiString a;
    a.FText = Text;
    return a;
  }
  AnsiRef Detach() { return std::exchange(FText, nullptr); }
  AnsiRef Get() const { return FText; }
  std::string_view View() const { return AnsiView(FText); }
  std::size_t Length() const { return AnsiLength(FText); }
  bool Empty() const { return FText == nullptr; }

  // Hands the text to an out-variable, releasing what it held.
  void AssignTo(AnsiRef* Result) const;

 private:
  AnsiRef FText = nullptr;
};

// Builds an ANSI string by appending, growing its block geometrically in place
// so that a capture of n bytes costs O(n) and ends in one block of exact size.
class AnsiBuilder {
 public:
  AnsiBuilder() = default;
  AnsiBuilder(const AnsiBuilder&) = delete;
  AnsiBuilder& operator=(const AnsiBuilder&) = delete;
  ~AnsiBuilder();

  void Append(const char* Bytes, std::size_t Length);  // raises std::bad_alloc
  void Clear();
  std::size_t Length() const { return FLength; }
  std::string_view View() const;
  // Ends the build: the result owns the bytes, the builder is empty again.
  AnsiString Finish();

 private:
  char* FBlock = nullptr;  // header + bytes + zero; owned
  std::size_t FLength = 0;
  std::size_t FCapacity = 0;  // bytes available for text
};

}  // namespace qp
