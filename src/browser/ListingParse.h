// ListingParse.h - turns the text of a verbose listing into file entries.
#pragma once

#include <string_view>

#include "frame/FileArray.h"

namespace qp {

// Fills Items with one entry per line of Text (ANSI bytes, lines ended by a
// line feed, a carriage return before it allowed), leaving out the entry that
// stands for the listed directory itself. The array is sized once for the
// number of lines (at least 1024 elements) and ends at the exact count;
// elements kept from before keep the bytes that a line does not write. A line
// that follows neither layout still gives an entry, with an empty name and
// the fields that can be read at the fixed columns within it; so does a last
// line without a line feed, whose name may have been cut short. A line that
// the client escaped has its name and date decoded (see EscapedLine.h).
// Raises std::bad_alloc when memory runs out; Items is then as Resize left it.
void ParseListing(std::string_view Text, TFileArray& Items);

// Sets the name fields of Item from the name column's bytes: converted from
// the ANSI code page (or, Escaped, decoded from the client's escaped form),
// empty when more than 259 units are needed (counted before trimming),
// trailing units up to U+0020 dropped, and one final "/" dropped as the mark
// of a directory.
void ReadEntryName(std::string_view Bytes, TFileItem& Item, bool Escaped = false);

}  // namespace qp
