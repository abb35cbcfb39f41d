/*
 * Keeps each string in one block, header first, and hands out a pointer just past the header; the
 * count and length are found again by stepping back 8 bytes. Such a pointer must therefore come
 * from AnsiAlloc or AnsiBuilder::Finish, or from a block of the same layout. The builder leaves
 * header room from its first Append, so Finish only trims the block and fills the header in.
 */
#include "frame/AnsiString.h"

#include <cstring>
#include <new>

#include "frame/VantelShareMem.h"

namespace qp {

namespace {

struct TAnsiHeader {
  std::int32_t RefCount;
  std::int32_t Length;
};
static_assert(sizeof(TAnsiHeader) == 8, "header of two 32-bit fields");

constexpr std::size_t kMaxLength = 0x7FFFFFFF - sizeof(TAnsiHeader) - 1;

TAnsiHeader* HeaderOf(AnsiRef Text) { return reinterpret_cast<TAnsiHeader*>(Text) - 1; }

}  // namespace

AnsiRef AnsiAlloc(const char* Bytes, std::size_t Length) {
  if (Length > kMaxLength) throw std::bad_alloc();
  auto* H = static_cast<TAnsiHeader*>(GetMem(sizeof(TAnsiHeader) + Length + 1));
  H->RefCount = 1;
  H->Length = static_cast<std::int32_t>(Length);
  char* Text = reinterpret_cast<char*>(H + 1);
  if (Length) std::memcpy(Text, Bytes, Length);
  Text[Length] = 0;
  return Text;
}

void AnsiAddRef(AnsiRef Text) {
  if (Text) __atomic_add_fetch(&HeaderOf(Text)->RefCount, 1, __ATOMIC_RELAXED);
}

void AnsiRelease(AnsiRef Text) {
  if (Text && __atomic_sub_fetch(&HeaderOf(Text)->RefCount, 1, __ATOMIC_ACQ_REL) == 0) FreeMem(HeaderOf(Text));
}

std::size_t AnsiLength(AnsiRef Text) { return Text ? std::size_t(HeaderOf(Text)->Length) : 0; }

void AnsiString::AssignTo(AnsiRef* Result) const {
  // Counting up first keeps the text alive when *Result already holds this same string with a
  // count of one.
  AnsiAddRef(FText);
  AnsiRelease(*Result);
  *Result = FText;
}

AnsiBuilder::~AnsiBuilder() { FreeMem(FBlock); }

void AnsiBuilder::Append(const char* Bytes, std::size_t Length) {
  if (Length == 0) return;
  // Subtracting avoids a sum that could wrap; FLength never exceeds kMaxLength.
  if (Length > kMaxLength - FLength) throw std::bad_alloc();
  if (FLength + Length > FCapacity) {
    // With 4000 bytes held in 4096 and 5000 more to add, Wanted goes 4096, 8192, 16384.
    std::size_t Wanted = FCapacity < 4096 ? 4096 : FCapacity;
    while (Wanted < FLength + Length) Wanted = Wanted > kMaxLength / 2 ? kMaxLength : Wanted * 2;
    FBlock = static_cast<char*>(ReallocMem(FBlock, sizeof(TAnsiHeader) + Wanted + 1));
    FCapacity = Wanted;
  }
  std::memcpy(FBlock + sizeof(TAnsiHeader) + FLength, Bytes, Length);
  FLength += Length;
}

void AnsiBuilder::Clear() {
  FreeMem(FBlock);
  FBlock = nullptr;
  FLength = FCapacity = 0;
}

// The view has no closing zero, and the next Append may move its bytes.
std::string_view AnsiBuilder::View() const {
  return FBlock ? std::string_view(FBlock + sizeof(TAnsiHeader), FLength) : std::string_view();
}

AnsiString AnsiBuilder::Finish() {
  // An empty build gives null, which is what AnsiString::Empty tests for.
  if (FLength == 0) {
    Clear();
    return AnsiString();
  }
  char* Block = static_cast<char*>(ReallocMem(FBlock, sizeof(TAnsiHeader) + FLength + 1));
  FBlock = nullptr;
  auto* H = reinterpret_cast<TAnsiHeader*>(Block);
  H->RefCount = 1;
  H->Length = static_cast<std::int32_t>(FLength);
  Block[sizeof(TAnsiHeader) + FLength] = 0;
  FLength = FCapacity = 0;
  return AnsiString::Adopt(Block + sizeof(TAnsiHeader));
}

}  // namespace qp
