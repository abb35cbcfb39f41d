#include "DoubleOs.h"

#if defined(_WIN32)
#include "Windows/DoubleOs.inc"
#else
#include "Unix/DoubleOs.inc"
#endif
