/*
 * Copies and releases TPath values, whose two texts are owned while the item list and provider are
 * plain values.
 */
#include "frame/Paths.h"

namespace qp {

namespace {
const char kProviderTagByte = 0;
}

const void* const ProviderTag = &kProviderTagByte;

TPath EmptyPath = {nullptr, nullptr, nullptr, nullptr};

void CopyPath(TPath& Dst, const TPath& Src) {
  // Otherwise AssignWide would read from the very text it replaces.
  if (&Dst == &Src) return;
  AssignWide(&Dst.Directory, WideView(Src.Directory));
  AssignWide(&Dst.VirtualPath, WideView(Src.VirtualPath));
  Dst.ItemIdList = Src.ItemIdList;
  Dst.Provider = Src.Provider;
}

void ReleasePath(TPath& Path) {
  OleFreeString(Path.Directory);
  OleFreeString(Path.VirtualPath);
  // Cleared so that a second release finds null.
  Path.Directory = Path.VirtualPath = nullptr;
}

}  // namespace qp
