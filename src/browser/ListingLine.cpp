#include "browser/ListingLine.h"

#include <cstddef>
#include <limits>

namespace qp {
namespace {

constexpr std::size_t kRevisionWidth = 7;
constexpr std::size_t kAuthorWidth = 8;
constexpr std::size_t kSizeWidth = 10;
constexpr std::size_t kFixedDateWidth = 12;
// Old clients cut authors to 8 bytes, current ones to 16; a client that
// escapes a non-ASCII author writes more. Author columns from 8 bytes up to
// this many are tried.
constexpr std::size_t kMaxAuthorWidth = 64;
// The longest month name we accept in front of the day (localized names are a
// few characters, each at most 4 bytes).
constexpr std::size_t kMaxMonthBytes = 24;
// Years up to 999999: the client's dates end well before.
constexpr std::size_t kMaxYearDigits = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The size column at Start: blanks and at least one digit, 10 bytes or wider,
// or 10 blanks (a directory; a date may then begin with blanks or digits of
// its own). Answers up to two ends of the column, each the position of the
// blank before the date; npos where there is none.
struct TSizeEnds {
  std::size_t WithDigits = std::string_view::npos;
  std::size_t Blank = std::string_view::npos;
};
TSizeEnds SizeColumnEnds(std::string_view Line, std::size_t Start) {
  const std::size_t n = Line.size();
  TSizeEnds ends;
  std::size_t i = Start;
  while (i < n && Line[i] == ' ') ++i;
  std::size_t j = i;
  while (j < n && IsDigit(Line[j])) ++j;
  if (j > i && j - Start >= kSizeWidth && j < n && Line[j] == ' ') ends.WithDigits = j;
  if (i - Start > kSizeWidth) ends.Blank = Start + kSizeWidth;
  return ends;
}

// The length of " DD HH:MM" or " DD  YYYY" at Pos when the blank before the
// name follows it, else 0. These are the two tails the client writes after
// the month; a year past 9999 (an svn:date of 9999-12-31 seen east of UTC)
// has five digits or more.
std::size_t DateTailAt(std::string_view Line, std::size_t Pos) {
  if (Pos + 10 > Line.size()) return 0;
  const char* p = Line.data() + Pos;
  if (p[0] != ' ' || !(IsDigit(p[1]) || p[1] == ' ') || !IsDigit(p[2]) || p[3] != ' ') return 0;
  if (IsDigit(p[4]) && IsDigit(p[5]) && p[6] == ':' && IsDigit(p[7]) && IsDigit(p[8]) && p[9] == ' ') return 9;
  if (p[4] != ' ') return 0;
  std::size_t end = Pos + 5;
  while (end < Line.size() && end - Pos < 5 + kMaxYearDigits && IsDigit(Line[end])) ++end;
  const std::size_t digits = end - Pos - 5;
  return digits >= 4 && end < Line.size() && Line[end] == ' ' ? end - Pos : 0;
}

// Reads the date and the name that follow the size column's separator at
// DateStart.
bool ReadDateAndName(std::string_view Line, std::size_t DateStart, TListingColumns& Columns) {
  bool seenMonth = false;
  for (std::size_t e = DateStart; e <= DateStart + kMaxMonthBytes && e < Line.size(); ++e) {
    const std::size_t tail = seenMonth ? DateTailAt(Line, e) : 0;
    if (tail) {
      Columns.Date = Line.substr(DateStart, e + tail - DateStart);
      Columns.Name = Line.substr(e + tail + 1);
      return true;
    }
    if (Line[e] != ' ') seenMonth = true;
  }
  // A date in a form we do not know: the fixed 12 bytes, then the name.
  if (Line.size() > DateStart + kFixedDateWidth && Line[DateStart + kFixedDateWidth] == ' ') {
    Columns.Date = Line.substr(DateStart, kFixedDateWidth);
    Columns.Name = Line.substr(DateStart + kFixedDateWidth + 1);
    return true;
  }
  return false;
}

// The size, date and name from the size column at Start on.
bool ReadFromSize(std::string_view Line, std::size_t Start, TListingColumns& Columns) {
  const TSizeEnds ends = SizeColumnEnds(Line, Start);
  for (std::size_t end : {ends.WithDigits, ends.Blank}) {
    if (end != std::string_view::npos && ReadDateAndName(Line, end + 1, Columns)) {
      Columns.Size = Line.substr(Start, end - Start);
      return true;
    }
  }
  return false;
}

// The columns after the author, whose separator is at AuthorEnd.
bool ReadAfterAuthor(std::string_view Line, std::size_t AuthorEnd, TListingColumns& Columns) {
  const std::size_t p = AuthorEnd + 1;
  // Current layout: a lock mark (or a blank), a blank, then the size.
  if (p + 1 < Line.size() && !IsDigit(Line[p]) && Line[p + 1] == ' ' && ReadFromSize(Line, p + 2, Columns))
    return true;
  // Old layout: the size directly after the author.
  return ReadFromSize(Line, p, Columns);
}

}  // namespace

bool ReadListingColumns(std::string_view Line, TListingColumns& Columns) {
  const std::size_t n = Line.size();
  if (n <= kRevisionWidth) return false;
  // The revision takes 7 bytes, more when it is wider; a blank ends it.
  std::size_t r = kRevisionWidth;
  while (r < n && Line[r] != ' ') ++r;
  if (r >= n) return false;
  for (std::size_t w = kAuthorWidth; w <= kMaxAuthorWidth; ++w) {
    const std::size_t authorEnd = r + 1 + w;
    if (authorEnd >= n) break;
    if (Line[authorEnd] != ' ') continue;
    TListingColumns c;
    if (ReadAfterAuthor(Line, authorEnd, c)) {
      c.Revision = Line.substr(0, r);
      Columns = c;
      return true;
    }
  }
  return false;
}

bool IsListedDirectoryItself(const TListingColumns& Columns) {
  std::string_view name = Columns.Name;
  if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
  return name == "./";
}

bool ReadWholeNumber(std::string_view Field, std::int64_t& Value) {
  Value = 0;
  std::size_t i = 0;
  while (i < Field.size() && Field[i] == ' ') ++i;
  bool negative = false;
  if (i < Field.size() && (Field[i] == '+' || Field[i] == '-')) {
    negative = Field[i] == '-';
    ++i;
  }
  if (i == Field.size()) return false;
  // Accumulate towards the negative side, which holds one more value.
  std::int64_t v = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < Field.size(); ++i) {
    if (!IsDigit(Field[i])) return false;
    const int d = Field[i] - '0';
    if (v < (kMin + d) / 10) return false;
    v = v * 10 - d;
  }
  if (!negative) {
    if (v == kMin) return false;
    v = -v;
  }
  Value = v;
  return true;
}

TListingColumns FixedColumnsOf(std::string_view Line) {
  auto cut = [Line](std::size_t From, std::size_t Width) {
    return From < Line.size() ? Line.substr(From, Width) : std::string_view();
  };
  TListingColumns c;
  c.Revision = cut(0, kRevisionWidth);
  c.Size = cut(17, kSizeWidth);
  c.Date = cut(28, kFixedDateWidth);
  return c;
}

}  // namespace qp
