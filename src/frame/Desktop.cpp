#include "frame/Desktop.h"

#if QP_WINDOWS
#include "frame/Windows/Desktop.inc"
#else
#include "frame/Unix/Desktop.inc"
#endif
