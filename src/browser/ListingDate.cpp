#include "browser/ListingDate.h"

#if QP_WINDOWS
#include "browser/Windows/ListingDate.inc"
#else
#include "browser/Unix/ListingDate.inc"
#endif
