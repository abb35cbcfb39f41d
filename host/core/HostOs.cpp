#include "HostOs.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "Windows/HostOs.inc"
#else
#include "Unix/HostOs.inc"
#endif
