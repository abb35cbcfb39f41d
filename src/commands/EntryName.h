// EntryName.h - how the working-copy observer recognises the administrative
// entry of a working copy among a pane's entries.
#pragma once

#include "frame/VantelIntf.h"

namespace qp {

// Compares two zero-terminated names as the system compares entry names for
// the observer: case-sensitively (Windows: lstrcmpW; elsewhere unit for unit).
bool SameEntryName(const WideChar* A, const WideChar* B);

// True when the item's Name, read as zero-terminated text, is ".svn". The
// text ends at the first zero unit or at the end of the Name array, whichever
// comes first, so a name without a terminator is never read past its array.
bool IsWorkingCopyMarker(const TFileItem& Item);

}  // namespace qp
