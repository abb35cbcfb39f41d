// PathRecord.h - TPath values as the host builds and receives them.
#pragma once

#include <string_view>

#include "frame/VantelIntf.h"
#include "frame/WideString.h"

namespace qp::host {

// Releases the two texts of a path; the item list is not freed here.
inline void ReleasePathTexts(TPath& Path) {
  OleFreeString(Path.Directory);
  OleFreeString(Path.VirtualPath);
  Path.Directory = Path.VirtualPath = nullptr;
}

// A path that the host owns: its texts go with it.
struct THostPath {
  TPath Path{};
  THostPath() = default;
  THostPath(const THostPath&) = delete;
  THostPath& operator=(const THostPath&) = delete;
  ~THostPath() { ReleasePathTexts(Path); }
};

// Assigns all four fields to a caller's variable, releasing its old texts.
inline void AssignPath(TPath* Result, PItemIdList List, std::u16string_view Directory,
                       std::u16string_view VirtualPath, const void* Provider) {
  AssignWide(&Result->Directory, Directory);
  AssignWide(&Result->VirtualPath, VirtualPath);
  Result->ItemIdList = List;
  Result->Provider = Provider;
}

}  // namespace qp::host
