// ListingLine.h - the columns of one line of the verbose listing that
// "svn ls -v" prints.
//
// Two layouts exist. Old clients print fixed columns, "%7ld %-8.8s %10s %12s %s".
// Current clients add a lock column after the author, whose column is also
// wider (svn 1.14: "%7ld %-16.16s %c %10s %12s %s%s"), and begin a listing with
// the "./" entry. Author columns from 8 to 64 bytes wide are recognised (a
// client that escapes a non-ASCII author writes it wider). In both, a revision or a
// size wider than its column widens it and shifts the rest, and a date in the
// user's language (localized month names) can be wider than 12 bytes, so the
// name is found after the date rather than at a fixed column.
#pragma once

#include <cstdint>
#include <string_view>

namespace qp {

// The fields of one line of a verbose listing, as byte ranges of the line.
struct TListingColumns {
  std::string_view Revision;  // the revision column, leading blanks included
  std::string_view Size;      // the size column; blank for a directory
  std::string_view Date;      // the date column (12 bytes in the fixed layout, wider with localized months)
  std::string_view Name;      // from the name's first byte to the end of Line (a CR before the LF included)
};

// Splits Line (the bytes before its line feed) by the layout it follows: the fixed columns of old clients
// ("%7ld %-8.8s %10s %12s %s"), or the current one with a lock column after the author, with wider revision/size
// columns and wider (localized) dates. False when the line follows neither layout.
bool ReadListingColumns(std::string_view Line, TListingColumns& Columns);

// The "./" entry with which current clients begin a listing: the listed directory itself.
bool IsListedDirectoryItself(const TListingColumns& Columns);

// A whole number: optional leading blanks, an optional sign, decimal digits and nothing after them, within int64.
// Value is 0 when Field does not read as one.
bool ReadWholeNumber(std::string_view Field, std::int64_t& Value);

// The columns that a line which follows neither layout still has at the fixed
// positions of the old layout (revision 1-7, size 18-27, date 29-40), each cut
// at the end of Line; the name is empty.
TListingColumns FixedColumnsOf(std::string_view Line);

}  // namespace qp
