#include "ProcessTable.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "Windows/ProcessTable.inc"
#else
#include "Unix/ProcessTable.inc"
#endif
