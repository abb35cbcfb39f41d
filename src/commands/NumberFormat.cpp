#include "commands/NumberFormat.h"

#if QP_WINDOWS
#include "commands/Windows/NumberFormat.inc"
#else
#include "commands/Unix/NumberFormat.inc"
#endif

namespace qp {

namespace {
WideChar gSeparator = u',';
}  // namespace

void PrepareNumberFormat() {
  const WideChar Separator = LocaleThousandsSeparator();
  gSeparator = Separator ? Separator : u',';
}

WideChar ThousandsSeparator() { return gSeparator; }

std::u16string GroupThousands(std::int64_t Value, WideChar Separator) {
  // The magnitude as unsigned, so the most negative value has one too.
  std::uint64_t Magnitude = Value < 0 ? 0 - std::uint64_t(Value) : std::uint64_t(Value);
  WideChar Buffer[32];  // 19 digits, 6 separators and a sign at most
  WideChar* P = Buffer + sizeof Buffer / sizeof *Buffer;
  int Digits = 0;
  do {
    if (Digits > 0 && Digits % 3 == 0) *--P = Separator;
    *--P = WideChar(u'0' + Magnitude % 10);
    Magnitude /= 10;
    ++Digits;
  } while (Magnitude != 0);
  if (Value < 0) *--P = u'-';
  return std::u16string(P, Buffer + sizeof Buffer / sizeof *Buffer);
}

}  // namespace qp
