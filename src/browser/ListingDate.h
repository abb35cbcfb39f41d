// ListingDate.h - the date column of a verbose listing as a file time.
//
// The client writes "Apr 17  2006" (month, day, year) for older dates and
// "Dec 22 02:26" (month, day, time) for dates within half a year of now, with
// English month names or the abbreviated names of the user's locale. The text
// is local time; the result is UTC.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/VantelIntf.h"

namespace qp {

// The file time of a date that does not read: 1 January 1970, 00:00 UTC.
constexpr TFileTime kUnreadableDate{0xD53E8000u, 0x019DB1DEu};

// Reads Date (ANSI bytes) into Time. False, with Time := kUnreadableDate, when
// it does not read as a date.
bool ReadListingDate(std::string_view Date, TFileTime& Time);

// The same with "now" given, in seconds since 1970: a date without a year
// takes the year that puts it nearest to Now. Where the system's date parser
// does the reading (Windows), that parser chooses the year and Now is unused.
bool ReadListingDateAt(std::string_view Date, std::int64_t Now, TFileTime& Time);

}  // namespace qp
