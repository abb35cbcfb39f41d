#include "TestOs.h"

#if defined(_WIN32)
#include "Windows/TestOs.inc"
#else
#include "Unix/TestOs.inc"
#endif
