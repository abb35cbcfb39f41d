#include "DesktopHost.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "Windows/DesktopHost.inc"
#else
#include "Unix/DesktopHost.inc"
#endif
