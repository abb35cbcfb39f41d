// NumberFormat.h - whole numbers written for people: decimal digits grouped in
// threes by the thousands separator of the user's locale.
#pragma once

#include <cstdint>
#include <string>

#include "frame/Platform.h"

namespace qp {

// Takes the locale's thousands separator (one character; "," where the locale
// has none or only a longer one). Called once when the module is loaded;
// until then the separator is ",".
void PrepareNumberFormat();

WideChar ThousandsSeparator();

// 1234567 -> "1,234,567" with "," as Separator; 0 -> "0"; a negative number
// keeps its sign in front.
std::u16string GroupThousands(std::int64_t Value, WideChar Separator);
inline std::u16string GroupThousands(std::int64_t Value) { return GroupThousands(Value, ThousandsSeparator()); }

}  // namespace qp
