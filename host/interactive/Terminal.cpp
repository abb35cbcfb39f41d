#include "host/interactive/Terminal.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "Windows/Terminal.inc"
#else
#include "Unix/Terminal.inc"
#endif
