/*
 * Copies text into allocated wide strings for out-variables and the owning class; empty text
 * becomes null and allocates nothing.
 */
#include "frame/WideString.h"

#if QP_WINDOWS
#include "frame/Windows/WideString.inc"
#else
#include "frame/Unix/WideString.inc"
#endif

namespace qp {

void AssignWide(BSTR* Result, std::u16string_view Value) {
  BSTR Fresh = Value.empty() ? nullptr : OleAllocString(Value.data(), static_cast<std::uint32_t>(Value.size()));
  // Freed only after the copy is made, because Value may view the very text that *Result holds.
  OleFreeString(*Result);
  *Result = Fresh;
}

WideString::WideString(std::u16string_view Text)
    : FText(Text.empty() ? nullptr : OleAllocString(Text.data(), static_cast<std::uint32_t>(Text.size()))) {}

}  // namespace qp
