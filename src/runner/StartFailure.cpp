/*
 * Holds the latest start failure for the module: recording overwrites it, reading leaves it set.
 */
#include "runner/StartFailure.h"

#include "frame/Platform.h"

#if QP_WINDOWS
#include "runner/Windows/StartFailure.inc"
#else
#include "runner/Unix/StartFailure.inc"
#endif

namespace qp {
namespace {

// Reads as false and 0 until a failure is recorded.
TStartFailure gLastStartFailure;

}  // namespace

void RecordStartFailure(TStartFailure Failure) { gLastStartFailure = Failure; }

TStartFailure LastStartFailure() { return gLastStartFailure; }

}  // namespace qp
