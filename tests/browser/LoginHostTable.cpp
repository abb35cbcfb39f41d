// The host entries of the login tests' program: on POSIX, the login prompt,
// answered by the test (support/LoginPrompts.h), and the message box,
// recorded (support/MessageBoxes.h). Windows programs carry no export table;
// the system's dialogs are answered there.
#include "frame/HostExports.h"
#include "frame/Platform.h"
#include "support/LoginPrompts.h"
#include "support/MessageBoxes.h"

#if !QP_WINDOWS
// extern: a const array would otherwise have internal linkage and stay hidden.
extern "C" const qp::THostExport QP_HOST_EXPORT_TABLE[] = {
    {QP_DESKTOP_PROMPTCREDENTIALSW, qp::ExportAddress(&qptest::AnswerLoginPrompt)},
    {QP_DESKTOP_MESSAGEBOXW, qp::ExportAddress(&qptest::RecordMessageBox)},
    {nullptr, nullptr},
};
#endif
