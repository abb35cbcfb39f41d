/*
 * Holds a password in its own buffer, cleared before it is freed.
 */
#include "host/core/Secret.h"

#include <cstring>

#include "frame/Platform.h"

namespace qp::host {

void TSecret::Assign(std::string_view Text) {
  // Text must not view this secret's own buffer, which goes here.
  Wipe();
  FBytes.reset(new char[Text.size() + 1]);
  std::memcpy(FBytes.get(), Text.data(), Text.size());
  FSize = Text.size();
}

void TSecret::Wipe() {
  if (FBytes) WipeBytes(FBytes.get(), FSize);
  FBytes.reset();
  FSize = 0;
}

}  // namespace qp::host

#if QP_WINDOWS
#include "Windows/Secret.inc"
#else
#include "Unix/Secret.inc"
#endif
