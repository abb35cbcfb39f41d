#include "HeldFile.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "Windows/HeldFile.inc"
#else
#include "Unix/HeldFile.inc"
#endif
