#include "conversation/EnglishMessages.h"

#include "frame/Platform.h"

namespace qp {
// The environment changes under which svn on this system writes its
// messages in English and everything else as before; each system's file
// below gives them.
static std::vector<TEnvironmentChange> EnglishMessagesChanges();
}  // namespace qp

#if QP_WINDOWS
#include "conversation/Windows/EnglishMessages.inc"
#else
#include "conversation/Unix/EnglishMessages.inc"
#endif

namespace qp {

TEnglishSvnMessages::TEnglishSvnMessages() : FScope(EnglishMessagesChanges()) {}

}  // namespace qp
